// The document run: the walk over the component tree, the chapter of each component and the
// cover sheet, with the preview, progress and export around them.

#include "engine/clsPrint.h"

#include "catalogue/Catalogue.h"
#include "catalogue/ComponentTree.h"
#include "catalogue/Regtools.h"
#include "common/AppInfo.h"
#include "common/FileHelpers.h"
#include "common/ProcedureTrace.h"
#include "common/TextHelpers.h"
#include "common/UserMessage.h"
#include "engine/DeclarationLines.h"
#include "engine/ExportTarget.h"
#include "options/OptionModel.h"
#include "output/EventPump.h"
#include "output/ExportOutput.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "qm/AsciiCase.h"
#include "qm/CodePage.h"
#include "qm/surface/Surface.h"
#include "qm/typelib/LibraryFile.h"

#include <QDateTime>
#include <QLocale>

#include <cctype>
#include <exception>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>

namespace qm::engine {

namespace {

// Runs a whole document, from clearing the last run's state to ending, converting and showing the
// output. ProcessObjects sets up the surface, writes the cover sheet, walks the ticked nodes of
// the tree and then the files of the file box, and adds the contents at the end. Both routes open
// a library with GetTypeLibInfo and then call ProcessTypeLibrary, which writes one chapter from
// currentLibrary_. The steps share output::run(), whose CancelRequested is tested between units of
// work, so a cancelled run still ends its document in the normal way.
constexpr const char *Module = "clsPrint";
// Raised when a run is stopped by the user inside the surface; not worth a report.
constexpr auto UserAbortedRun = static_cast<std::int32_t>(0x80040201u);
constexpr std::int32_t HourglassPointer = 13;

// The row is the number after the dot in the node's key, so a key ending in ".12" gives row 12.
// Text that is no number and a number too large for an int both end as the same type mismatch
// Failure.
std::int32_t rowOf(const ui::ComponentNode &node) {
    const std::string row = TextAfter(node.key, ".");
    try {
        return std::stoi(row);
    } catch (const std::exception &) {
        throw Failure(13, "Type mismatch");
    }
}

// LastRow is itself a valid row, hence the > for rows against the >= for columns. The negative
// test has to come first, since the cast would turn -1 into a huge unsigned value. The result
// refers to the table's own cell and is not a copy.
const std::string &tableCell(const ui::TextTable &table, std::int32_t row, std::size_t column) {
    if (row < 0 || static_cast<std::size_t>(row) > table.LastRow() || column >= table.Columns())
        throw Failure(9, "Subscript out of range");
    return table.Cell(static_cast<std::size_t>(row), column);
}

// The date and time as Basic writes the current moment: short date, long time.
std::string nowText() {
    const QLocale locale = QLocale::system();
    // The clock is read once for both parts, so date and time cannot fall on different sides of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    return (locale.toString(now.date(), QLocale::ShortFormat) + u' ' + locale.toString(now.time(), QLocale::LongFormat))
        .toStdString();
}

// Scans from left to right and builds a new string, so an inserted value is never searched again,
// even if it contains the pattern. In "On <TODAY>." the pattern "<Today>" matches at i = 3; its 7
// characters are skipped, and copying goes on at i = 10 with the dot. The pattern must not be
// empty, because a match moves i on by the pattern's length.
void replaceIgnoringCase(std::string &text, const std::string &pattern, const std::string &value) {
    const std::string folded = lowerAscii(pattern);
    std::string result;
    std::size_t i = 0;
    while (i < text.size()) {
        if (i + folded.size() <= text.size() &&
            equalsIgnoringAsciiCase(std::string_view(text).substr(i, folded.size()), folded)) {
            result += value;
            i += folded.size();
        } else {
            result += text[i++];
        }
    }
    text = std::move(result);
}

// The cover sheet file as text: UTF-8 when it is, else the Windows code page it was most likely
// written in.
std::string readCoverSheet(const std::string &path) {
    // Binary mode keeps the CR LF pairs as they are in the file; PrintCverSheet splits text covers
    // at exactly that pair.
    std::ifstream file(path, std::ios::binary);
    if (!file) throw Failure(53, "File not found");
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (file.bad()) throw Failure(57, "Device I/O error");
    const std::string raw = bytes.str();
    // Bytes that are not valid UTF-8 decode to the replacement character, so finding one sends the
    // file to code page 1252. A lone E9 byte before a space, an accented e in 1252, takes that
    // path. A file that really contains the replacement character takes it too.
    const QString asUtf8 = QString::fromUtf8(raw);
    if (!asUtf8.contains(QChar::ReplacementCharacter)) return raw;
    return decodeText(std::span(reinterpret_cast<const std::uint8_t *>(raw.data()), raw.size()), 1252);
}

} // namespace

// For code that cannot go on without a preview. ProcessObjects and ProcessTypeLibrary also read
// preview_ directly, because their clean-up must work when there is none.
output::PreviewWindow &clsPrint::previewWindow() const {
    if (!preview_) throw Failure(91, "Object variable or With block variable not set");
    return *preview_;
}

void clsPrint::ProcessObjects(ui::ComponentNodes &Nodes, bool preview, const std::vector<std::string> &fileBox) {
    ProcedureTrace trace(Module, "ProcessObjects");
    // Taken as plain pointers outside the try, so that endRun and the catch can test them. The
    // throwing accessor is called only inside the try, where a missing preview becomes a reported
    // failure.
    output::PreviewWindow *window = preview_;
    surface::Surface *surface = window ? &window->surface() : nullptr;
    // Puts back every piece of running state, whether the run finished or failed.
    const auto endRun = [&] {
        // The preview is put back only if there is one; the shared run flags below are reset in
        // either case.
        if (window) {
            window->printEnabled = true;
            window->progress.Unload();
            window->mousePointer = 0;
            window->closeCaption = output::PreviewWindow::CloseCaption;
            window->notifyChanged();
        }
        if (surface) surface->setMousePointer(0);
        output::run().PrintingInProgress = false;
        output::run().CoverSheetPages = 0;
    };
    try {
        output::PreviewWindow &previewWindow = this->previewWindow();
        surface::Surface &page = previewWindow.surface();

        trace.Stage("Initialise run");
        output::run().CancelRequested = 0;
        output::run().CoverSheetPages = 0;
        // These two lists are matched by index: BeginTypeSection pads the targets to one less than
        // the entries before adding its own. They must therefore be cleared together.
        contentsEntries_.clear();
        contentsTargets_.clear();
        targets_.clear();
        readWarnings_.clear();
        previewWindow.lvwMembers.Clear();
        previewWindow.buttonBarVisible = true;
        previewWindow.closeCaption = output::PreviewWindow::CancelCaption;
        previewWindow.notifyChanged();
        output::run().DocumentSection = output::SectionBody;

        trace.Stage("Initialise printer");
        output::InitialisePrinter(page);

        // An export file name decides the mode before the preview argument is looked at. With a
        // name set, preview has no effect.
        if (!output::run().ExportFileName.empty()) {
            trace.Stage("Check export file " + output::run().ExportFileName);
            // The target is checked against the run's inputs before StartDocument, so a refusal
            // leaves no document to end. The message is raised to a sentence by its first letter;
            // the cast to unsigned char is needed because toupper is undefined for negative
            // values.
            if (auto problem = exportTargetProblem(output::run().ExportFileName, options::Options().ExportFormat,
                                                   runInputs(*this, Nodes, fileBox))) {
                problem->front() = static_cast<char>(std::toupper(static_cast<unsigned char>(problem->front())));
                showMessage(*problem + ". Nothing was exported.", MessageIcon::Critical);
                // Cleared so that the next run does not take the refused name for an export
                // request.
                output::run().ExportFileName.clear();
                endRun();
                return;
            }
            trace.Stage("Prepare export to " + output::run().ExportFileName);
            output::ApplyExportSettings(page);
            previewWindow.Show();
            previewWindow.progress.Load();
        } else if (preview) {
            trace.Stage("Show preview");
            previewWindow.Show();
            page.setPreviewMode(true);
            previewWindow.progress.Load();
            output::letPendingMessagesRun();
        } else {
            trace.Stage("Prepare print");
            previewWindow.progress.Load();
            page.setAbortPageText(QStringLiteral("Now Printing Page %d"));
            page.setAbortCaption(QStringLiteral("Quillmark - Printing"));
            page.setPreviewMode(false);
        }
        if (previewWindow.bringToForeground) previewWindow.bringToForeground();

        trace.Stage("Start document");
        page.StartDocument();
        previewWindow.printEnabled = false;
        output::run().PrintingInProgress = true;
        previewWindow.notifyChanged();

        previewWindow.PrepareNewPage();
        PrintCverSheet();
        // The cover sheet leaves its own font and the cover section behind, so styles and section
        // are set again before the body starts.
        output::DefineTextStyles();
        output::run().DocumentSection = output::SectionBody;
        // CancelRequested is not cleared again here: a Cancel pressed while the previous document
        // was cleared or the cover sheet written stops this run as any later one does.

        trace.Stage("Print controls");
        // Item gives null when the tree has no such branch, and the branch is then skipped.
        if (const ui::ComponentNode *controls = Nodes.Item("Controls")) PrintChildren(*controls);
        trace.Stage("Print type libraries");
        if (output::run().CancelRequested == 0)
            if (const ui::ComponentNode *libraries = Nodes.Item("TypeLibraries")) PrintChildren(*libraries);

        for (const std::string &file : fileBox) {
            if (output::run().CancelRequested != 0) break;
            if (TrimSpaces(file).empty()) continue;
            trace.Stage("Print file " + file);
            output::run().CurrentFileName = file;
            // ProcessTypeLibrary works on currentLibrary_, so it may run only after the open has
            // succeeded. A file that fails is reported and the loop goes on with the next one.
            if (GetTypeLibInfo(file)) ProcessTypeLibrary();
            else
                showMessage("Failure to process file '" + file + "'. Error= " + std::to_string(openFailure_.number) +
                            "/" + openFailure_.description);
        }

        // The contents come last because their entries, page numbers included, are gathered while
        // the type sections are written. A cancelled run gets them as well, for the part that was
        // written.
        if (options::Options().PrintToc) PrintTOC();

        trace.Stage("End document");
        page.EndDocument();
        // The run is closed before conversion and messages, so the progress window is gone and the
        // window usable by then. It also zeroes CoverSheetPages, so it must follow the contents
        // and EndDocument.
        endRun();

        trace.Stage("Convert to PDF");
        output::ConvertExportToPdf(page);
        if (!readWarnings_.empty()) showMessage(readWarningsMessage(readWarnings_), MessageIcon::Warning);
        if (!TrimSpaces(output::run().ExportFileName).empty() && options::Options().ViewExportedFile)
            output::ViewExportedFile(output::run().ExportFileName);
        // Cleared only here, since the viewing step above still needs the name.
        output::run().ExportFileName.clear();
        output::run().CancelRequested = 0;
    } catch (const std::exception &failure) {
        // Not runReported: the run is wound up first, and a run the user stopped is not reported.
        if (surface) surface->EndDocument();
        endRun();
        output::run().ExportFileName.clear();
        output::run().CancelRequested = 0;
        // Only Failure carries a number. Other exceptions leave this null and go to the general
        // report.
        const auto *ours = dynamic_cast<const Failure *>(&failure);
        if (ours && ours->number() == UserAbortedRun) return;
        if (ours) trace.ShowError(*ours);
        else trace.ShowError(failure);
    }
}

// Walks depth first, a child before its own children; the node passed in is not printed itself.
// When a cancel comes from a deeper level, this level still calls PrintNode for its next child
// before it tests the flag, and PrintNode's own test then keeps that library from being processed.
void clsPrint::PrintChildren(const ui::ComponentNode &node) {
    ProcedureTrace trace(Module, "PrintChildren");
    runReported(trace, [&] {
        for (const auto &child : node.children) {
            PrintNode(*child);
            if (output::run().CancelRequested != 0) return;
            PrintChildren(*child);
        }
    });
}

void clsPrint::PrintNode(const ui::ComponentNode &node) {
    ProcedureTrace trace(Module, "PrintNode");
    runReported(trace, [&] {
        std::string file, version, guid;
        GetNodeDetails(node, file, version, guid);
        // GetNodeDetails fills the file name only for control and type library nodes, so other
        // nodes stop here even when ticked.
        if (!node.checked || file.empty()) return;
        trace.Stage("Print " + file);
        // A registration may name a type library resource of the file ("x.dll\2"): the file
        // is what must exist, and the reader opens the resource.
        if (FileExists(typelib::splitResourceSuffix(file).file)) {
            output::run().CurrentFileName = file;
            // The flag is tested after the open, so a cancel that arrives while the file is being
            // read still prevents the chapter.
            if (GetTypeLibInfo(file) && output::run().CancelRequested == 0) {
                output::run().DocumentSection = output::SectionBody;
                ProcessTypeLibrary();
                output::run().DocumentSection = output::SectionBody;
            }
        } else {
            showMessage(ui::missingRegisteredFileMessage(file));
        }
    });
}

// The three results are written only where a value is found and are otherwise left as they came
// in. PrintNode relies on this by passing empty strings and testing the file name.
void clsPrint::GetNodeDetails(const ui::ComponentNode &node, std::string &fileName, std::string &version,
                              std::string &guid) {
    ProcedureTrace trace(Module, "GetNodeDetails");
    runReported(trace, [&] {
        std::int32_t kind = 0;
        std::int32_t count = 0;
        ui::GetTagDetails(node, kind, count);
        if (kind == ui::nodekind::Control) {
            trace.Stage("Get control details");
            guid = tableCell(ui::ControlList, rowOf(node), ui::controlcolumn::Identifier);
            const ui::Regtools &registry = ui::Regtools::instance();
            const std::string classKey = "CLSID\\" + guid;
            const std::vector<std::string> subkeys = registry.EnumRegistryKeys(ui::Root::ClassesRoot, classKey);
            // Counts from 1, so the first element of the result is not examined.
            for (std::size_t i = 1; i < subkeys.size(); ++i) {
                // Registry key names ignore case, so the comparison uses a lowered copy while the
                // read below uses the name as listed. If several server keys exist, each
                // overwrites fileName and the last one listed stays.
                const std::string name = lowerAscii(subkeys[i]);
                if (name == "inprocserver" || name == "inprocserver32" || name == "localserver32" ||
                    name == "remoteservername")
                    fileName = ui::resolveRegisteredPath(
                        registry.GetDefaultValue(ui::Root::ClassesRoot, classKey + "\\" + subkeys[i]));
                else if (name == "version")
                    version = registry.GetDefaultValue(ui::Root::ClassesRoot, classKey + "\\" + subkeys[i]);
            }
        } else if (kind == ui::nodekind::TypeLibrary) {
            trace.Stage("Get type library details");
            const std::int32_t row = rowOf(node);
            guid = tableCell(ui::TypeLibraryList, row, ui::typelibcolumn::Identifier);
            version = tableCell(ui::TypeLibraryList, row, ui::typelibcolumn::Version);
            fileName = ui::resolveRegisteredPath(tableCell(ui::TypeLibraryList, row, ui::typelibcolumn::File));
        }
    });
}

// Writes the chapter of the library in currentLibrary_: heading and facts, then the type sections,
// changes and index. Failures are caught and reported here, so ProcessObjects can go on with the
// next library.
void clsPrint::ProcessTypeLibrary() {
    ProcedureTrace trace(Module, "ProcessTypeLibrary");
    output::PreviewWindow *window = preview_;
    // Does nothing without a window, so the catch blocks can call it even when the missing preview
    // is the failure.
    const auto pointers = [&](std::int32_t pointer) {
        if (!window) return;
        window->mousePointer = pointer;
        window->surface().setMousePointer(pointer);
        window->notifyChanged();
    };
    try {
        output::PreviewWindow &previewWindow = this->previewWindow();
        if (!currentLibrary_) throw Failure(91, "Object variable or With block variable not set");
        const typelib::TypeLibraryInfo library = *currentLibrary_;
        surface::Surface &page = previewWindow.surface();

        pointers(HourglassPointer);
        output::run().DocumentSection = output::SectionBody;
        previewWindow.PrepareNewPage();
        output::SetExportRtfHeader(page);
        previewWindow.lvwMembers.Clear();

        // Major 2 and minor 1 give "2.1", and the component is then shown as its name followed by
        // "(2.1)".
        const std::string version =
            std::to_string(library.VersionMajor()) + "." + std::to_string(library.VersionMinor());
        trace.Stage("Print heading");
        const bool allTypes = options::Options().DocumentAllTypes;
        // Must come before the componentKey call below and before the sections ask for their keys,
        // since it tells targets_ which component they belong to.
        targets_.beginComponent(library, version, allTypes);
        const std::string component = library.Name() + " (" + version + ")";
        // The title grows with each chapter: after two libraries it reads like "A (1.0), B (2.1)".
        page.setDocumentTitle(page.DocumentTitle().isEmpty()
                                  ? QString::fromStdString(component)
                                  : page.DocumentTitle() + ", " + QString::fromStdString(component));
        markTarget(page, targets_.componentKey(), component, 1);
        PrintHeading(1, "Name: " + component);

        const auto fact = [&](const std::string &label, const std::string &value) {
            output::ApplyTextStyle("Heading 2 Text");
            PrintParagraph(label);
            output::ApplyTextStyle("String Text");
            PrintParagraph("\t" + value);
        };
        trace.Stage("Print library facts");
        fact("Description:", library.DescriptionText());
        fact("File: ", library.LibraryFile());
        fact("GUID: ", library.LibraryGuid());
        fact("HelpFile: ", library.HelpFilePath());
        static const char *const systems[] = {"Win16", "Win32", "Macintosh"};
        const std::int32_t system = library.TargetSystem();
        // The value is an index into the three names, so 1 prints "Win32". Any value outside 0 to
        // 2 gets no line at all.
        if (system >= 0 && system <= 2) fact("System: ", systems[system]);

        // Changed only after PrepareNewPage above, because the page it ends is dressed as it ends
        // and must still carry the previous component's names. PrintPageHeaderFooter then follows
        // with the new ones.
        output::run().CurrentClassName.clear();
        output::run().CurrentFileName = library.LibraryFile();
        output::run().CurrentComponentName = library.Name() + " (" + version + ")";
        previewWindow.progress.UpdateStatusComponent(output::ProgressWindow::LevelComponent, library.Name());
        previewWindow.PrintPageHeaderFooter();

        // Refills the list that the section writers read, so it has to run directly before its
        // section. An empty result returns false and the section, heading included, is left out.
        // The search key travels with the name because OutputRecords looks types up by key.
        const auto listTypes = [&](const std::vector<typelib::TypeListEntry> &entries) {
            previewWindow.lstTypeInfos.Clear();
            previewWindow.lstMembers.Clear();
            for (const typelib::TypeListEntry &entry : entries)
                previewWindow.lstTypeInfos.AddItem(entry.Name, entry.SearchKey);
            return previewWindow.lstTypeInfos.ListCount() > 0;
        };
        trace.Stage("Get constants from the library '" + library.LibraryFile());
        if (listTypes(sectionTypeList(*this, TypeListSection::Enums))) OutputEnums();
        trace.Stage("Get Records from the library '" + library.LibraryFile());
        if (listTypes(sectionTypeList(*this, TypeListSection::Records))) OutputRecords();
        // Aliases, interfaces and modules are written only when all types are documented; enums,
        // records and classes in both modes. The cancel test stands before listTypes, so a stopped
        // run does not build the list.
        if (allTypes && output::run().CancelRequested == 0 &&
            listTypes(sectionTypeList(*this, TypeListSection::Aliases)))
            OutputAliases();
        trace.Stage("Get classes from the library '" + library.LibraryFile());
        if (listTypes(library.ListTypes(typelib::listfilter::Classes))) OutputClasses();
        if (allTypes && output::run().CancelRequested == 0) OutputInterfaces();
        if (allTypes && output::run().CancelRequested == 0) OutputModules();
        if (output::run().CancelRequested == 0) OutputChanges();

        // Printed at the end of the chapter, once the sections have added their entries, and not
        // skipped by a cancel.
        if (options::Options().PrintIndex) OutputIndex();
        pointers(0);
    } catch (const Failure &failure) {
        // The pointer is back to normal before the report is shown.
        pointers(0);
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        pointers(0);
        trace.ShowError(failure);
    }
}

// Writes the optional cover page in a layout of its own, one column without border, and then gives
// the body its settings back. With no file name it returns before touching the page, and
// CoverSheetPages stays at the 0 set at the start of the run.
void clsPrint::PrintCverSheet() {
    ProcedureTrace trace(Module, "PrintCverSheet");
    runReported(trace, [&] {
        const std::string fileName = TrimSpaces(options::Options().CoverSheetFileName);
        if (fileName.empty()) return;
        surface::Surface &page = previewWindow().surface();

        trace.Stage("Prepare cover sheet");
        // Saved before they are overridden, to be restored once the cover is written.
        const int columns = page.Columns();
        const int border = page.PageBorder();
        page.setPageBorder(0);
        page.setColumns(1);
        output::DefineTextStyles();
        output::run().DocumentSection = output::SectionCoverSheet;
        NewPageOrColumn(0);
        page.setHeaderText(QString());
        page.setFooterText(QString());
        output::SetFont("Courier New", 11, 0xFF0000, true, false, false);

        std::string text;
        if (!StartsWith(fileName, "http:")) {
            trace.Stage("Read cover sheet " + fileName);
            // Caught here and not left to the outer handler, so that an unreadable file costs only
            // the cover's text: the columns, border and page break below are still dealt with.
            try {
                text = readCoverSheet(fileName);
            } catch (const Failure &failure) {
                showMessage("Failure to render the Coversheet file. Error = " + std::to_string(failure.number()) +
                                " - " + failure.description(),
                            MessageIcon::Critical, AppTitle());
                text.clear();
            }
            // Replaced before the format is chosen, so the placeholders work in both RTF and plain
            // text covers.
            replaceIgnoringCase(text, "<Today>", nowText());
            ReplaceEnvironmentVariables(text);
        }

        trace.Stage("Write cover sheet");
        // The extension picks the writer. With any other extension nothing is written and the
        // cover page stays blank.
        if (EndsWith(fileName, ".rtf")) {
            page.RtfText(QString::fromStdString(text));
        } else if (EndsWith(fileName, ".txt")) {
            std::string::size_type from = 0;
            for (;;) {
                // Each CR LF ends a paragraph: "A\r\nB" writes "A", moves from to 3 and writes "B"
                // as the rest. A text ending in CR LF therefore closes with an empty paragraph,
                // and an empty text writes one. A lone line feed does not split.
                const auto end = text.find("\r\n", from);
                page.ParagraphText(
                    QString::fromStdString(text.substr(from, end == std::string::npos ? end : end - from)));
                if (end == std::string::npos) break;
                from = end + 2;
            }
        }

        // Taken before BreakPage below, so the page that the break begins is not counted as cover.
        output::run().CoverSheetPages = page.PageCount();
        page.setColumns(columns);
        output::DefineTextStyles();
        // The border goes back before the break: the surface dresses the page being written at
        // once, so restoring it after the break would take the body's first page the cover's
        // border, none; the new page then gets the option's border from its page handler.
        page.setPageBorder(border);
        page.BreakPage();
    });
}

} // namespace qm::engine
