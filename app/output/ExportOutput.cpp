#include "output/ExportOutput.h"

#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "options/OptionModel.h"
#include "output/PageDressing.h"
#include "output/RunState.h"

#include "qm/shell/Shell.h"
#include "qm/surface/HtmlWriter.h"
#include "qm/surface/RtfWriter.h"
#include "qm/surface/Surface.h"

#include <QFileInfo>

#include <exception>

namespace qm::output {

namespace {

constexpr const char *Module = "basCommonRoutines";

// The search resumes behind the inserted value, so a value that contains the pattern is not
// replaced again. The pattern must not be empty, because it would match at every position and the
// loop would not end.
void replaceAll(std::string &text, const std::string &pattern, const std::string &value) {
    for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + value.size()))
        text.replace(at, pattern.size(), value);
}

OpenWithDesktop &openWithDesktop() {
    static OpenWithDesktop openWith;
    return openWith;
}

ExportFailureHandler &exportFailureHandler() {
    static ExportFailureHandler handler;
    return handler;
}

} // namespace

// Hands the old handler back to the caller, who can restore it later by passing it in again.
ExportFailureHandler setExportFailureHandler(ExportFailureHandler handler) {
    ExportFailureHandler previous = std::move(exportFailureHandler());
    exportFailureHandler() = std::move(handler);
    return previous;
}

OpenWithDesktop setOpenWithDesktop(OpenWithDesktop openWith) {
    OpenWithDesktop previous = std::move(openWithDesktop());
    openWithDesktop() = std::move(openWith);
    return previous;
}

std::string exportExtension(std::int32_t format) {
    switch (format) {
    case surface::ExportRtf: return ".rtf";
    case surface::ExportPdf: return ".pdf";
    case surface::ExportHtmlPlainHidden:
    case surface::ExportHtmlPlain:
    case surface::ExportHtmlPagedHidden:
    case surface::ExportHtmlPaged:
    case surface::ExportHtmlPages: return ".html";
    case surface::ExportHtmlSite: return ""; // a folder
    default: return ".txt";
    }
}

bool isPagedHtml(std::int32_t format) {
    return format == surface::ExportHtmlPaged || format == surface::ExportHtmlPagedHidden;
}

void ApplyExportSettings(surface::Surface &surface) {
    const std::int32_t format = options::Options().ExportFormat;
    surface.setAbortPageText(QString::fromStdString("Now Exporting Page %d to " + run().ExportFileName));
    surface.setExportFile(QString::fromStdString(run().ExportFileName));
    // A PDF export writes nothing at the end of the document: the conversion makes the file.
    surface.setExportFormat(format == surface::ExportPdf ? surface::ExportPdf : format);
    if (isPagedHtml(format)) {
        surface.setExportHtmlNavigation(0, surface::defaultHtmlNavigation(surface::HtmlNavigation::Top));
        surface.setExportHtmlNavigation(1, surface::defaultHtmlNavigation(surface::HtmlNavigation::Bottom));
    }
    surface.setPreviewMode(true);
}

std::string rtfPageHeader(const std::string &headerText) {
    if (headerText.empty()) return {};
    std::string parts[3];
    std::size_t part = 0;
    for (char c : headerText) {
        // Only the first two bars split the text; later ones stay in the third section, so
        // "a|b|c|d" gives "a", "b" and "c|d".
        if (c == '|' && part < 2) ++part;
        else parts[part] += c;
    }
    // Each section as RTF text: backslashes doubled as ever, and braces and characters outside
    // ASCII escaped too, so that no class or component name can break the header's group.
    for (std::string &section : parts) {
        // Escaping has to come before the page field goes in, or the field's own braces and
        // backslashes would be escaped and show as text. It also keeps a section that contains
        // "{{center}}" from being taken for a placeholder below.
        section = surface::rtfEscape(QString::fromStdString(section));
        replaceAll(section, "%d", "{\\field{\\*\\fldinst PAGE}}");
    }
    std::string header =
        "{\\rtf1\\viewkind4\\uc1\\pard\\lang2057\\b\\f0\\fs17 {{left}} \\tab {{center}} \\tab {{right}}\\par }";
    replaceAll(header, "{{left}}", parts[0]);
    replaceAll(header, "{{center}}", part >= 1 ? parts[1] : std::string());
    replaceAll(header, "{{right}}", part >= 2 ? parts[2] : std::string());
    return header;
}

void SetExportRtfHeader(surface::Surface &surface) {
    if (surface.ExportFile().isEmpty() || surface.ExportFormat() != surface::ExportRtf) return;
    const std::string header = rtfPageHeader(GetHeaderText());
    // An empty header text leaves the surface's earlier RTF header in place.
    if (header.empty()) return;
    surface.setExportRtfHeader(QString::fromStdString(header));
}

bool ConvertExportToPdf(const surface::Surface &surface) {
    if (run().ExportFileName.empty() || options::Options().ExportFormat != surface::ExportPdf ||
        surface.PageCount() < 1)
        return true;
    try {
        surface::ConvertToPdf(surface, QString::fromStdString(run().ExportFileName));
        return true;
    } catch (const std::exception &failure) {
        // The reason says what stopped it (a full disk, a folder that may not be written); a file
        // open in another program does not keep this system from replacing it.
        if (exportFailureHandler()) exportFailureHandler()(failure.what());
        else
            showMessage(std::string("Failure to convert output to PDF. ") + "\n" + "Error = '" + failure.what() + "'." +
                            "\n\n" + "File name = '" + run().ExportFileName + "'",
                        MessageIcon::Critical);
        run().ExportFileName.clear();
        return false;
    }
}

void ViewExportedFile(const std::string &file) {
    ProcedureTrace trace(Module, "ViewExportedFile");
    runReported(trace, [&] {
        std::string target = file;
        if (isPagedHtml(options::Options().ExportFormat)) {
            const QString first = surface::pagedHtmlFileName(QString::fromStdString(file), 1);
            if (QFileInfo::exists(first)) target = first.toStdString();
        }
        // A site opens at its root page, not as a folder.
        if (options::Options().ExportFormat == surface::ExportHtmlSite &&
            QFileInfo::exists(QString::fromStdString(file + "/index.html")))
            target = file + "/index.html";
        trace.Stage("Open " + target);
        // An opener that fails or answers non-zero ("no method available") had no handler for
        // the file, just as a type without a default application: the user may locate one.
        const OpenWithDesktop &openWith = openWithDesktop();
        const bool known = static_cast<bool>(openWith.hasApplication);
        const bool associated = !known || openWith.hasApplication(target);
        if (associated && shell::openWithDesktop(target)) return;
        const char *question = known && associated ? OpenerFailedQuestion : NoAssociationQuestion;
        if (askYesNo(question, MessageIcon::Question) && openWith.chooseApplication) openWith.chooseApplication(target);
    });
}

} // namespace qm::output
