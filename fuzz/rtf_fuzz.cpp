// Reads the input as an RTF cover sheet, then lays it out on a surface as the document run does.
// Any crash, leak, hang or undefined behaviour is a finding.

#include "qm/surface/RtfReader.h"
#include "qm/surface/Surface.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

namespace {

// Fonts need a GUI application; one for the whole run, offscreen. It is never destroyed: the
// fuzzer leaves through exit(), after which Qt cannot take an application down cleanly.
void ensureApplication() {
    if (QGuiApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "rtf_fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    ensureApplication();
    // Cover sheets arrive as text: bytes that are no UTF-8 stand for themselves.
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    (void)qm::surface::readRtf(text);
    qm::surface::Surface surface;
    surface.StartDocument();
    surface.RtfText(text);
    surface.EndDocument();
    return 0;
}
