// The chapter "Changes since …": what changed in the current library since an earlier build of
// it, each change under its type, named for whether it breaks compiled clients, with the earlier
// declaration as a comment and the new one painted like every other declaration.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "common/TextHelpers.h"
#include "engine/LibraryComparison.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "qm/surface/Surface.h"

#include <exception>
#include <filesystem>

namespace qm::engine {

namespace {

// The index kind a change's entry gets, as the type sections give the same names.
std::string indexKindOf(const compare::Change &change) {
    if (change.typeKind == "Enum" && !change.memberName.empty()) return "Enum Member";
    if (change.memberName.empty()) return change.typeKind == "Class" ? "Class" : "Type";
    const std::string &line = change.newLine.empty() ? change.oldLine : change.newLine;
    if (line.starts_with("Property")) return "Property";
    if (line.starts_with("Event")) return "Event";
    return "Method";
}

std::string summaryOf(const compare::Comparison &comparison) {
    std::size_t breaking = 0;
    for (const compare::Change &change : comparison.changes)
        if (change.impact == compare::Impact::Breaking) ++breaking;
    const std::size_t compatible = comparison.changes.size() - breaking;
    if (comparison.empty()) return "No changes.";
    return std::to_string(breaking) + (breaking == 1 ? " change breaks" : " changes break") +
           " binary compatibility; " + std::to_string(compatible) + (compatible == 1 ? " change is" : " changes are") +
           " compatible.";
}

} // namespace

bool clsPrint::isEarlierBuildOf(const typelib::TypeLibraryInfo &earlier, const typelib::TypeLibraryInfo &current) {
    const auto &a = earlier.model(), &b = current.model();
    return (!a.guid.isNull() && a.guid == b.guid) || a.name == b.name;
}

void clsPrint::OutputChanges() {
    ProcedureTrace trace("clsPrint", "OutputChanges");
    runReported(trace, [&] {
        output::PreviewWindow &window = previewWindow();
        const std::string earlierBuild = TrimSpaces(options::Options().EarlierBuildFileName);
        if (!currentLibrary_ || earlierBuild.empty()) return;
        trace.Stage("Open the earlier build '" + earlierBuild + "'");
        clsPrint earlier(service_);
        if (!earlier.GetTypeLibInfo(earlierBuild)) return; // the earlier engine has said why
        if (!isEarlierBuildOf(*earlier.currentLibrary(), *currentLibrary_)) return;

        trace.Stage("Compare with the earlier build '" + earlierBuild + "'");
        const compare::Comparison comparison = compare::compareLibraries(earlier, *this);
        ++changeChaptersWritten_;

        const auto &old = earlier.currentLibrary()->model();
        const std::string heading = "Changes since " + old.name + " " + std::to_string(old.majorVersion) + "." +
                                    std::to_string(old.minorVersion) + " (" +
                                    std::filesystem::path(earlierBuild).filename().string() + ")";
        window.PrepareNewPage();
        output::SetExportRtfHeader(window.surface());
        output::run().CurrentClassName = heading;
        contentsEntries_.push_back(output::run().CurrentComponentName + "\t" + heading + "\t" +
                                   std::to_string(output::ReaderPageNumber(window.surface().CurrentPage())));
        PrintHeading(1, heading);
        output::ApplyTextStyle("Heading 2 Text");
        PrintParagraph(summaryOf(comparison));
        window.DrawSeparatorLine();
        window.PrintPageHeaderFooter();

        std::string group, lastIndexed;
        for (const compare::Change &change : comparison.changes) {
            if (output::run().CancelRequested != 0) break;
            const std::string typeHeading = change.typeKind + " " + change.typeName;
            if (typeHeading != group) {
                // The index and the running header name the changed type, as a class section does.
                output::run().CurrentClassName = change.typeName;
                PrintHeading(1, typeHeading);
                group = typeHeading;
                lastIndexed.clear();
            }
            const std::string &name = change.memberName.empty() ? change.typeName : change.memberName;
            // A property's accessors are one entry of the index, as in its class section.
            const std::string indexed = name.substr(0, name.find(" ("));
            if (indexed != lastIndexed) AddIndexEntry(indexed, indexKindOf(change));
            lastIndexed = indexed;
            PrintMemberName(name);
            PrintMemberDescription(
                std::string(change.impact == compare::Impact::Breaking ? "Breaks compatibility: " : "Compatible: ") +
                change.what + (change.detail.empty() ? "" : " (" + change.detail + ")"));
            if (!change.oldLine.empty())
                PrintCodeLine((change.newLine.empty() ? "'Removed: " : "'Before: ") + change.oldLine, false);
            if (!change.newLine.empty()) PrintCodeLine(change.newLine, false);
        }
        window.DrawSeparatorLine();
    });
}

} // namespace qm::engine
