#include "DocumentRun.h"

#include "qm/TerminalText.h"

#include "catalogue/Catalogue.h"
#include "catalogue/ComponentTree.h"
#include "catalogue/RegisteredLibraries.h"
#include "common/ProcedureTrace.h"
#include "engine/ExportTarget.h"
#include "engine/KeywordTable.h"
#include "engine/clsPrint.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"
#include "output/OutputSurfaces.h"
#include "output/PreviewWindow.h"
#include "output/RunState.h"

#include "qm/AsciiCase.h"
#include "qm/Guid.h"
#include "qm/typelib/LibraryFile.h"
#include "qm/registry/Registry.h"
#include "qm/surface/FontAliases.h"
#include "qm/surface/HtmlWriter.h"
#include "qm/surface/Surface.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <unistd.h>

namespace qm::cli {

namespace {

constexpr int Success = 0, Unreadable = 2, ReadWithWarnings = 3;
// Any number the surface does not know as another format writes plain text.
constexpr std::int32_t ExportPlainText = 5;

int unreadable(const std::string &message) {
    std::cerr << "quillmark-doc: " << qm::terminalSafe(message) << '\n';
    return Unreadable;
}

// Ticks the nodes of `branch` whose catalogue row matches a selection; marks the selections found.
void tickMatching(ui::ComponentNode &branch, const ui::TextTable &table, std::size_t guidColumn,
                  std::optional<std::size_t> versionColumn, const std::vector<RegisteredSelection> &wanted,
                  std::vector<bool> &found) {
    for (const auto &node : branch.children) {
        // The row number follows the first dot of the key: "X.12" gives "12". A key without a dot
        // is taken whole, because npos + 1 wraps to 0. Keys that then do not start with a number
        // are skipped below.
        const std::string row = node->key.substr(node->key.find('.') + 1);
        std::size_t index = 0;
        try {
            index = static_cast<std::size_t>(std::stoul(row));
        } catch (const std::exception &) {
            continue;
        }
        if (index > table.LastRow()) continue;
        // There is no early exit, because a selection without a version ticks every row with its
        // GUID, and several selections may match the same row.
        for (std::size_t i = 0; i < wanted.size(); ++i) {
            if (!equalsIgnoringAsciiCase(table.Cell(index, guidColumn), wanted[i].guid)) continue;
            // Versions are compared as text, so "1.0" does not match "1.00". The test is left out
            // when no version was asked for or the table has no version column.
            if (wanted[i].version && versionColumn && table.Cell(index, *versionColumn) != *wanted[i].version) continue;
            node->checked = true;
            found[i] = true;
        }
    }
}

// A progress line on a terminal, at most a few times a second.
class ProgressLine {
public:
    // When standard error is redirected, update() returns at once and no control sequences end up
    // in a log.
    explicit ProgressLine(output::PreviewWindow &window) : window_(window), terminal_(isatty(STDERR_FILENO) == 1) {}
    ~ProgressLine() {
        // Returns to the start of the line and erases it, so that later output does not follow
        // leftover progress text.
        if (shown_) std::cerr << "\r\033[K" << std::flush;
    }
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

    void update() {
        if (!terminal_) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::milliseconds(200)) return;
        last_ = now;
        const auto &lines = window_.progress.lines;
        std::string text = "quillmark-doc: " + lines[0];
        if (!lines[1].empty()) text += " - " + lines[1];
        text += "  page " + std::to_string(window_.surface().PageCount());
        if (text.size() > 100) text.resize(100);
        std::cerr << "\r\033[K" << qm::terminalSafe(text) << std::flush;
        shown_ = true;
    }

private:
    output::PreviewWindow &window_;
    bool terminal_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// Why `file` cannot be opened as a library; none when it can be tried. A "file\N" resource
// suffix is allowed.
std::optional<std::string> inputFileProblem(const std::string &file) {
    const std::filesystem::path path = typelib::splitResourceSuffix(file).file;
    std::error_code ec;
    // With an error code, status() reports failure instead of throwing. It follows symbolic links,
    // so a link to a regular file is accepted.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) return file + ": no such file";
    if (std::filesystem::is_directory(status)) return file + ": is a folder, not a library file";
    if (!std::filesystem::is_regular_file(status)) return file + ": is not a regular file";
    return std::nullopt;
}

bool outputWritten(const std::string &output, std::int32_t format) {
    const QString path = QString::fromStdString(output);
    if (output::isPagedHtml(format)) return QFileInfo::exists(surface::pagedHtmlFileName(path, 1));
    if (format == surface::ExportHtmlSite) return QFileInfo(path + QStringLiteral("/index.html")).isFile();
    return QFileInfo(path).isFile() && QFileInfo(path).size() > 0;
}

} // namespace

std::optional<std::int32_t> exportFormatNamed(const std::string &name) {
    if (name == "pdf") return surface::ExportPdf;
    if (name == "rtf") return surface::ExportRtf;
    if (name == "html") return surface::ExportHtmlPlain;
    if (name == "html-paged") return surface::ExportHtmlPaged;
    if (name == "html-site") return surface::ExportHtmlSite;
    if (name == "html-pages") return surface::ExportHtmlPages;
    if (name == "txt") return ExportPlainText;
    return std::nullopt;
}

Expected<DocumentRequest> parseDocumentArguments(const std::vector<std::string> &args) {
    DocumentRequest request;
    bool formatGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--registered") {
            const auto selection = value();
            if (!selection) return Error{"--registered needs GUID[:VERSION]"};
            const auto colon = selection->find(':');
            RegisteredSelection wanted{selection->substr(0, colon), std::nullopt};
            if (colon != std::string::npos) wanted.version = selection->substr(colon + 1);
            if (!Guid::parse(wanted.guid)) return Error{"'" + *selection + "' is not GUID[:VERSION]"};
            if (wanted.guid.size() == 36) wanted.guid = "{" + wanted.guid + "}";
            request.registered.push_back(std::move(wanted));
        } else if (arg == "--since") {
            const auto earlier = value();
            if (!earlier || earlier->empty()) return Error{"--since needs the earlier build's FILE"};
            request.since = *earlier;
        } else if (arg == "--format") {
            const auto name = value();
            const auto format = name ? exportFormatNamed(*name) : std::nullopt;
            if (!format) return Error{"--format needs one of pdf, rtf, html, html-site, html-paged, html-pages, txt"};
            request.exportFormat = *format;
            formatGiven = true;
        } else if (arg == "-o" || arg == "--output") {
            const auto output = value();
            if (!output || output->empty()) return Error{"-o needs the file to write"};
            request.output = *output;
        } else if (arg.starts_with("-") && arg != "-") {
            return Error{"unknown option '" + arg + "'"};
        } else {
            request.files.push_back(arg);
        }
    }
    if (!formatGiven) return Error{"'document' needs --format"};
    if (request.output.empty()) return Error{"'document' needs -o OUT"};
    return request;
}

namespace {

bool isEarlierBuildOfAny(const std::string &earlier, const std::vector<std::string> &documented) {
    try {
        typelib::TypeInfoService service;
        const typelib::TypeLibraryInfo before = service.OpenLibraryFile(earlier);
        for (const std::string &file : documented) {
            try {
                if (engine::clsPrint::isEarlierBuildOf(before, service.OpenLibraryFile(file))) return true;
            } catch (const Failure &) {
                // The run reports a library it cannot read; it is no build of anything here.
            }
        }
    } catch (const Failure &) {
        // Opened once already: cannot happen short of the file changing meanwhile.
    }
    return false;
}

} // namespace

int runDocument(const DocumentRequest &request, int argc, char **argv) {
    // Every named file must open before the run starts: a run would only report it and go on.
    std::vector<std::string> inputs = request.files;
    if (!request.since.empty()) inputs.push_back(request.since);
    for (const std::string &file : inputs) {
        if (const auto problem = inputFileProblem(file)) return unreadable(*problem);
        try {
            typelib::TypeInfoService probe;
            probe.OpenLibraryFile(file);
        } catch (const Failure &failure) {
            return unreadable(failure.description());
        } catch (const std::exception &failure) {
            return unreadable(file + ": " + failure.what());
        }
    }
    // Qt wants a private runtime folder and complains on standard error without one; the one it
    // would pick itself is made here, quietly.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const std::filesystem::path runtime =
            std::filesystem::temp_directory_path() / ("runtime-" + std::to_string(getuid()));
        std::error_code error;
        std::filesystem::create_directories(runtime, error);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, error);
        if (!error) qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.string()));
    }

    // Fonts need a GUI application; without a display it draws offscreen, which is all a
    // document needs. Our font aliases go in before Qt resolves the first font.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const auto aliases = surface::installFontAliases(); !aliases)
        std::cerr << "quillmark-doc: " << qm::terminalSafe(aliases.error().message) << '\n';
    QGuiApplication application(argc, argv);

    registry::Registry::instance().setProblemHandler(
        [](const std::string &message) { std::cerr << "quillmark-doc: " << qm::terminalSafe(message) << '\n'; });
    output::OutputSurfaces surfaces;
    options::Options().LoadOptions();
    engine::LoadKeywords();

    ui::ComponentNodes nodes;
    ui::LoadComponentTree(nodes);
    if (!request.registered.empty()) {
        std::vector<bool> found(request.registered.size(), false);
        if (ui::ComponentNode *controls = nodes.Item("Controls")) {
            ui::ExpandNode(nodes, *controls);
            tickMatching(*controls, ui::ControlList, ui::controlcolumn::Identifier, ui::controlcolumn::Version,
                         request.registered, found);
        }
        if (ui::ComponentNode *libraries = nodes.Item("TypeLibraries")) {
            ui::ExpandNode(nodes, *libraries);
            tickMatching(*libraries, ui::TypeLibraryList, ui::typelibcolumn::Identifier, ui::typelibcolumn::Version,
                         request.registered, found);
        }
        for (std::size_t i = 0; i < found.size(); ++i)
            if (!found[i])
                return unreadable("nothing is registered as " + request.registered[i].guid +
                                  (request.registered[i].version ? " version " + *request.registered[i].version : ""));
    }

    output::PreviewWindow window(surfaces.preview());
    ProgressLine progress(window);
    window.progress.changed = [&progress] { progress.update(); };
    typelib::TypeInfoService service;
    service.addLocator(ui::registeredLibraryLocator());
    engine::clsPrint engine(service);
    engine.setPreviewWindow(&window);

    // The output is checked before the run: a run of minutes should not end by finding it
    // unwritable, and must never write over a library it documents.
    const std::string output = std::filesystem::absolute(request.output).string();
    std::vector<std::string> runInputs = engine::runInputs(engine, nodes, request.files);
    // An earlier build of none of the libraries would give no chapter of changes: said before the
    // run, so that nothing is written and an existing output stays as it was.
    if (!request.since.empty() && !isEarlierBuildOfAny(request.since, runInputs))
        return unreadable("--since " + request.since + ": no documented library is a build of that library");
    if (!request.since.empty()) runInputs.push_back(request.since);
    if (const auto problem = engine::exportTargetProblem(output, request.exportFormat, runInputs))
        return unreadable(*problem);

    // A writer that fails leaves the earlier file; the surface says why through its Error event,
    // the PDF conversion in its own message.
    bool exportFailed = false;
    surfaces.preview().setErrorHandler([&] {
        exportFailed = true;
        std::cerr << "quillmark-doc: " << qm::terminalSafe(surfaces.preview().ErrorDescription().toStdString()) << '\n';
    });
    const output::ExportFailureHandler previous = output::setExportFailureHandler([&](const std::string &reason) {
        exportFailed = true;
        std::cerr << "quillmark-doc: " << qm::terminalSafe(reason) << '\n';
    });

    // The run exports with the saved options but this format; nothing is saved, and nothing is
    // opened afterwards.
    options::Options().ExportFormat = request.exportFormat;
    options::Options().ViewExportedFile = false;
    if (!request.since.empty()) options::Options().EarlierBuildFileName = request.since;
    output::run().ExportFileName = output;
    engine.ProcessObjects(nodes, true, request.files);
    output::setExportFailureHandler(previous);
    surfaces.preview().setErrorHandler({});

    if (exportFailed) return Unreadable;
    if (!outputWritten(output, request.exportFormat)) return unreadable("nothing was written to " + output);
    if (!request.since.empty() && engine.changeChaptersWritten() == 0)
        return unreadable("--since " + request.since + ": no documented library is a build of that library");
    // An error reported while the document was composed left something out of it, as a part the
    // reader could not read does.
    return engine.readWarnings().empty() && standardErrorReportCount() == 0 ? Success : ReadWithWarnings;
}

} // namespace qm::cli
