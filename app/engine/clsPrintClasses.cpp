// The class section of a component's chapter: each class on a page of its own, its GUID, the
// interfaces it implements and its events, then its properties and methods, over the names in
// lstTypeInfos.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/DeclarationLines.h"
#include "engine/SectionSupport.h"
#include "output/PrinterSetup.h"
#include "engine/InterfaceTypes.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"

#include "qm/surface/Surface.h"

namespace qm::engine {

using namespace qm::typelib;
using output::ProgressWindow;
using namespace sections;

// Runs as a body inside WriteSection, which supplies the trace, the window and the open library
// and reports a failure. Each pass splits one type's members into two lists, begins its section,
// then writes the properties before the methods. ClassBar counts the types, while MemberBar is
// started afresh for each member list.
void clsPrint::OutputClasses() {
    WriteSection(
        "OutputClasses",
        [&](ProcedureTrace &trace, output::PreviewWindow &window, const TypeLibraryInfo &library) {
            ProgressWindow &progress = window.progress;
            const output::SortedTypeList &names = window.lstTypeInfos;

            progress.StartProgress(ClassBar, static_cast<std::int32_t>(names.ListCount()));
            for (std::size_t i = 0; i < names.ListCount(); ++i) {
                const std::string name = names.item(i).name;
                progress.ShowProgress(ClassBar);
                progress.UpdateStatusComponent(ClassBar, name);

                trace.Stage("Get all class members for '" + name + "'");
                // By the list's key: a lookup by name finds the first of two types that share one.
                const std::int32_t searchKey = names.item(i).searchKey;
                MemberSearchList all = library.MembersOfType(searchKey, documentedMemberScope());
                trace.Stage("Extract methods from members for '" + library.Name() + "'");
                // Passing this object as the filter makes Visit choose the members, so a member
                // with invoke kinds 1 becomes a method and one with 2 does not. The filter has to
                // run before Remaining() is read, since that list is what the filter left over.
                const MemberSearchList methods = all.FilterWith(*this);
                const MemberSearchList properties = all.Remaining();

                // Only the first pass, with i at 0, also marks the place of the whole Classes
                // section.
                const TypeEntry type = BeginTypeSection(
                    trace, name, searchKey, {ChapterSection::Classes, "Classes", "Class Name: ", "Class"}, i == 0);
                if (options::Options().DocumentAllTypes) PrintClassInterfaces(type);
                window.DrawSeparatorLine();
                // The header and footer name the class from here on.
                window.PrintPageHeaderFooter();

                if (properties.Count() > 0) {
                    PrintHeading(1, "Properties", 3);
                    progress.StartProgress(MemberBar, properties.Count());
                    const bool finished =
                        WriteMembers(trace, properties.Items(), {ChapterSection::Classes, name, searchKey}, false);
                    progress.EndProgress(MemberBar);
                    // A cancelled run leaves the loop instead of returning, so the class bar is
                    // still ended below.
                    if (!finished) break;
                    window.DrawSeparatorLine();
                }

                progress.StartProgress(MemberBar, methods.Count());
                if (methods.Count() > 0) {
                    PrintHeading(1, "Methods", 3);
                    // The result can be ignored here because the cancelled() test that follows
                    // ends the loop.
                    WriteMembers(trace, methods.Items(), {ChapterSection::Classes, name, searchKey}, true);
                    progress.ShowProgress(MemberBar);
                }
                if (cancelled()) break;
            }
            // Reached after a full pass and after a cancel alike; when an exception skips it, the
            // EndClassBar recovery ends the bar.
            progress.EndProgress(ClassBar);
        },
        SectionRecovery::EndClassBar);
}

// An empty list prints no line at all, but the Creatable line is printed for every type passed in.
void clsPrint::PrintClassInterfaces(const TypeEntry &type) {
    const ClassInterfaces interfaces = classInterfaces(type);
    if (!interfaces.implemented.empty()) PrintTypeNames("Implements: ", interfaces.implemented, ", ");
    if (!interfaces.events.empty()) PrintTypeNames("Events: ", interfaces.events, ", ");
    // Tests the single CanCreate bit, so other flags set on the type do not affect the answer.
    PrintParagraph(std::string("Creatable: \t") + ((type.model().flags & typeflag::CanCreate) ? "yes" : "no"));
}


} // namespace qm::engine
