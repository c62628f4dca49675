// The enumeration section of a component's chapter: each enumeration as a block of its members
// and their values, over the names in lstTypeInfos.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/DeclarationLines.h"
#include "engine/SectionSupport.h"
#include "output/PrinterSetup.h"

#include "qm/surface/Surface.h"

namespace qm::engine {

using namespace qm::typelib;
using output::ProgressWindow;
using namespace sections;

// Walks the preview window's type list inside WriteSection, which hands in the trace, the window
// and the library, and prints a block for those entries whose kind is Enum. Type and member names
// are marked as link targets before they are printed, and each member is also filed through
// AddIndexEntry, from whose rows OutputIndex builds the index. A cancel request ends the walk
// between two types.
void clsPrint::OutputEnums() {
    WriteSection(
        "OutputEnums",
        [&](ProcedureTrace &trace, output::PreviewWindow &window, const TypeLibraryInfo &library) {
            ProgressWindow &progress = window.progress;

            window.DrawSeparatorLine();
            surface::Surface &surface = window.surface();
            markTarget(surface, targets_.sectionKey(ChapterSection::Enums), "Enums", 2);
            PrintHeading(1, "Enums", 2);
            progress.UpdateStatusComponent(ClassBar, "Enum Defintions");
            // The bar is sized to the whole list, and ShowProgress runs before the kind is tested,
            // so types that are no enumeration advance it too.
            progress.StartProgress(ClassBar, static_cast<std::int32_t>(window.lstTypeInfos.ListCount()));
            for (const auto &entry : window.lstTypeInfos) {
                trace.Stage("Get typeinfo for '" + entry.name + "'");
                progress.ShowProgress(ClassBar);
                // By its key: the list names it as the document does, which may be its alias.
                const TypeEntry type = library.typeAt(entry.searchKey - 1);
                const std::string &name = entry.name;
                if (type.KindOfType() == static_cast<std::int32_t>(TypeKind::Enum)) {
                    output::DefineTextStyle("Identifier Text");
                    markTarget(surface, targets_.typeKey(ChapterSection::Enums, name), name, 3);
                    PrintMemberName(name);
                    if (const std::string comment = typeCommentLine(type); !comment.empty())
                        PrintCodeLine(comment, false);
                    PrintCodeLine("Public Enum " + name, false);
                    for (const MemberEntry &member : type.MemberList()) {
                        // One key serves both the target marked here and the index entry below;
                        // the index row links to this line only while the two agree.
                        const QString key = targets_.memberKey(ChapterSection::Enums, name, member.Name());
                        markTarget(surface, key, member.Name(), 0);
                        // AddIndexEntry takes the printer's current page when given 0 or less, so
                        // the page found while printing the line is passed on.
                        const int page =
                            pageOfPrinted(window.surface(), [&] { PrintCodeLine(enumMemberLine(member), false); });
                        AddIndexEntry(member.Name(), "Enum Member", key, page);
                    }
                    PrintCodeLine("End Enum", false);
                }
                // Tested after the block is complete: a cancelled run still prints its End Enum
                // and leaves through EndProgress and the closing rule.
                if (cancelled()) break;
            }
            progress.EndProgress(ClassBar);
            window.DrawSeparatorLine();
        },
        SectionRecovery::EndClassBar);
}

} // namespace qm::engine
