// The module section of a component's chapter: each module of the library, on a page of its
// own as a class is, with its DLL, its functions declared as Basic declares a DLL's functions and
// its constants with their values.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/DeclarationLines.h"
#include "engine/InterfaceTypes.h"
#include "engine/ModuleDeclarations.h"
#include "engine/SectionSupport.h"
#include "output/PrinterSetup.h"

namespace qm::engine {

using namespace qm::typelib;
using namespace sections;

// Takes the library's modules one by one: sorts a module's members into functions and constants,
// opens its section with BeginTypeSection, prints the facts, then passes each group to
// WriteMembers with a declaration that builds its lines through moduleMemberLine. A stop inside a
// group or a cancel request ends the loop over the modules, and the class bar is still closed.
void clsPrint::OutputModules() {
    WriteSection(
        "OutputModules",
        [&](ProcedureTrace &trace, output::PreviewWindow &window, const TypeLibraryInfo &library) {
            output::ProgressWindow &progress = window.progress;
            const std::vector<TypeListEntry> modules = moduleTypeList(library);

            progress.StartProgress(ClassBar, static_cast<std::int32_t>(modules.size()));
            for (std::size_t i = 0; i < modules.size(); ++i) {
                const TypeListEntry &entry = modules[i];
                progress.ShowProgress(ClassBar);
                progress.UpdateStatusComponent(ClassBar, entry.Name);

                trace.Stage("Get the members of module '" + entry.Name + "'");
                // Each member lands in exactly one list, and both lists keep the order in which
                // the library returned the members.
                std::vector<MemberSearchItem> functions, constants;
                for (const MemberSearchItem &item :
                     library.MembersOfType(entry.SearchKey, documentedMemberScope()).Items())
                    (isConstant(item) ? constants : functions).push_back(item);

                const TypeEntry module =
                    BeginTypeSection(trace, entry.Name, entry.SearchKey,
                                     {ChapterSection::Modules, "Modules", "Module Name: ", "Module"}, i == 0);
                if (!module.model().dllName.empty()) PrintParagraph("DLL: \t" + module.model().dllName);
                // With the facts, above the rule: the members' headings keep their room below it.
                if (const std::string comment = typeCommentLine(module); !comment.empty())
                    PrintCodeLine(comment, false);
                window.DrawSeparatorLine();
                window.PrintPageHeaderFooter();

                const MemberOwner owner{ChapterSection::Modules, entry.Name, entry.SearchKey};
                // The callback holds the current entry by reference, so it must not be kept beyond
                // this pass of the loop.
                const MemberDeclaration::Line line = [&](const MemberSearchItem &item, std::string &help) {
                    return moduleMemberLine(*this, library, entry.SearchKey, item, help);
                };
                // Both kinds share the same line builder and differ just in the word that goes
                // with it.
                const MemberDeclaration asFunction{line, "Function"}, asConstant{line, "Constant"};
                bool finished = true;
                // The tuples hold pointers, so neither the member lists nor the declarations are
                // copied. Functions come before constants.
                for (const auto &[members, title, declaration] : {std::tuple{&functions, "Functions", &asFunction},
                                                                  std::tuple{&constants, "Constants", &asConstant}}) {
                    // An empty group gets no heading and no progress bar: with three functions and
                    // no constants, one heading is printed and the bar runs to 3.
                    if (members->empty()) continue;
                    PrintHeading(1, title, 3);
                    progress.StartProgress(MemberBar, static_cast<std::int32_t>(members->size()));
                    finished = WriteMembers(trace, *members, owner, true, declaration);
                    // The member bar is closed before the result is looked at, so it does not stay
                    // open when WriteMembers stops early.
                    progress.EndProgress(MemberBar);
                    if (!finished) break;
                }
                if (!finished || cancelled()) break;
            }
            progress.EndProgress(ClassBar);
        },
        SectionRecovery::EndClassBar);
}

} // namespace qm::engine
