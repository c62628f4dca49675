/*
 * Registers itself as the source of option surfaces on construction and puts the previous one back
 * on destruction, so overlapping instances must end in reverse order.
 */
#include "output/OutputSurfaces.h"

#include "output/RunState.h"

namespace qm::output {

OutputSurfaces::OutputSurfaces() {
    preview_.setControlName(QStringLiteral("vsPrinter"));
    validation_.setControlName(QStringLiteral("vsValidation"));
    previous_ = options::setOptionSurfaces(this);
}

OutputSurfaces::~OutputSurfaces() {
    // The active printer is cleared only when it points to a surface about to be destroyed with
    // this object; a surface owned elsewhere stays active.
    if (run().ActivePrinter == &preview_ || run().ActivePrinter == &validation_) run().ActivePrinter = nullptr;
    options::setOptionSurfaces(previous_);
}

void OutputSurfaces::ActivatePreviewSurface() { run().ActivePrinter = &preview_; }

std::optional<options::PageExtent> OutputSurfaces::Binding::PageExtentFor(std::int32_t paperSize,
                                                                          std::int32_t orientation) {
    const std::optional<QSizeF> sheet = surface::paperSizeTwips(paperSize, orientation);
    if (!sheet) return std::nullopt;
    return options::PageExtent{sheet->width(), sheet->height(), surface_.ColumnSpacing()};
}

} // namespace qm::output
