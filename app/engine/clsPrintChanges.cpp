// The chapter "Changes since …": what changed in the current library since an earlier build of
// it, each change under its type, named for whether it breaks compiled clients, with the earlier
// declaration as a comment and the new one painted like every other declaration.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "common/TextHelpers.h"
#include "engine/InterfaceTypes.h"
#include "engine/LibraryComparison.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "qm/surface/Surface.h"

#include <filesystem>
#include <map>

namespace qm::engine {

namespace {

bool isAccessor(const std::string &member) {
    return member.ends_with(" (Get)") || member.ends_with(" (Let)") || member.ends_with(" (Set)");
}

// The index kind a change's entry gets, as the type sections give the same names. An accessor is
// a property's whether or not it has a declaration line (a hidden _NewEnum has none).
std::string indexKindOf(const compare::Change &change) {
    if (change.typeKind == "Enum" && !change.memberName.empty()) return "Enum Member";
    if (change.memberName.empty()) return change.typeKind == "Class" ? "Class" : "Type";
    if (isAccessor(change.memberName)) return "Property";
    const std::string &line = change.newLine.empty() ? change.oldLine : change.newLine;
    if (line.starts_with("Property")) return "Property";
    if (line.starts_with("Event")) return "Event";
    return "Method";
}

std::string summaryOf(const compare::Comparison &comparison) {
    if (comparison.empty()) return "No changes.";
    const std::size_t breaking = comparison.count(compare::Impact::Breaking);
    const std::size_t compatible = comparison.count(compare::Impact::Compatible);
    std::string text = std::to_string(breaking) + (breaking == 1 ? " change breaks" : " changes break") +
                       " binary compatibility; " + std::to_string(compatible) +
                       (compatible == 1 ? " change is" : " changes are") + " compatible.";
    if (!comparison.complete()) text += " A build could not be read whole: what it left out is marked as not read.";
    return text;
}

std::string impactLabel(compare::Impact impact) {
    switch (impact) {
    case compare::Impact::Breaking: return "Breaks compatibility: ";
    case compare::Impact::Unread: return "Not read: ";
    default: return "Compatible: ";
    }
}

// The class whose section an interface's members are found in, as the index of the other
// chapters names them: the class it is the default interface of, else the interface itself.
std::map<std::string, std::string> classesOfInterfaces(const typelib::Library &library) {
    std::map<std::string, std::string> out;
    for (const auto &[interfaceIndex, classIndex] : classesOfDefaultInterfaces(library))
        out.emplace(library.types[static_cast<std::size_t>(interfaceIndex)].name,
                    library.types[static_cast<std::size_t>(classIndex)].name);
    return out;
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
        const QString chapterKey = targets_.sectionKey(ChapterSection::Changes);
        contentsEntries_.push_back(output::run().CurrentComponentName + "\t" + heading + "\t" +
                                   std::to_string(output::ReaderPageNumber(window.surface().CurrentPage())));
        contentsTargets_.resize(contentsEntries_.size() - 1);
        contentsTargets_.push_back(chapterKey);
        markTarget(window.surface(), chapterKey, heading, 2);
        PrintHeading(1, heading, 2);
        output::ApplyTextStyle("Heading 2 Text");
        PrintParagraph(summaryOf(comparison));
        window.DrawSeparatorLine();
        window.PrintPageHeaderFooter();

        // Removed types are known only to the earlier build.
        std::map<std::string, std::string> classOf = classesOfInterfaces(currentLibrary_->model());
        classOf.merge(classesOfInterfaces(old));
        std::string group, lastIndexed;
        for (const compare::Change &change : comparison.changes) {
            if (output::run().CancelRequested != 0) break;
            const std::string typeHeading = change.typeKind + " " + change.typeName;
            if (typeHeading != group) {
                // The index and the running header name the class a reader looks the type up
                // under, as a class section does.
                const auto owner = classOf.find(change.typeName);
                output::run().CurrentClassName = owner == classOf.end() ? change.typeName : owner->second;
                const QString key = targets_.typeKey(ChapterSection::Changes, typeHeading);
                markTarget(window.surface(), key, typeHeading, 3);
                PrintHeading(1, typeHeading, 3);
                group = typeHeading;
                lastIndexed.clear();
            }
            const std::string &name = change.memberName.empty() ? change.typeName : change.memberName;
            // A property's accessors are one entry of the index, as in its class section.
            const std::string indexed = isAccessor(name) ? name.substr(0, name.size() - 6) : name;
            const QString key = targets_.memberKey(ChapterSection::Changes, typeHeading, name);
            markTarget(window.surface(), key, name, 0);
            PrintMemberName(name);
            if (indexed != lastIndexed) AddIndexEntry(indexed, indexKindOf(change), key);
            lastIndexed = indexed;
            PrintMemberDescription(impactLabel(change.impact) + change.what +
                                   (change.detail.empty() ? "" : " (" + change.detail + ")") + " [" +
                                   std::string(compare::ruleInfo(change.rule).id) + "]");
            if (!change.oldLine.empty())
                PrintCodeLine((change.newLine.empty() ? "'Removed: " : "'Before: ") + change.oldLine, false);
            if (!change.newLine.empty()) PrintCodeLine(change.newLine, false);
        }
        window.DrawSeparatorLine();
    });
}

} // namespace qm::engine
