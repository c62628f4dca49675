// The interface section of a component's chapter: every interface and dispinterface that no
// class shows as its default interface, each on a page of its own as a class is, with its bases
// (each a link), its flags in words, its description and the members it declares itself.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/DeclarationLines.h"
#include "engine/InterfaceTypes.h"
#include "engine/SectionSupport.h"
#include "output/PrinterSetup.h"

#include "qm/surface/Surface.h"

namespace qm::engine {

using namespace qm::typelib;
using namespace sections;

void clsPrint::OutputInterfaces() {
    WriteSection(
        "OutputInterfaces",
        [&](ProcedureTrace &trace, output::PreviewWindow &window, const TypeLibraryInfo &library) {
            output::ProgressWindow &progress = window.progress;
            const std::vector<TypeListEntry> interfaces = sectionInterfaces(library);

            progress.StartProgress(ClassBar, static_cast<std::int32_t>(interfaces.size()));
            for (std::size_t i = 0; i < interfaces.size(); ++i) {
                const TypeListEntry &entry = interfaces[i];
                progress.ShowProgress(ClassBar);
                progress.UpdateStatusComponent(ClassBar, entry.Name);

                trace.Stage("Get the members of interface '" + entry.Name + "'");
                const TypeEntry type = library.typeAt(entry.SearchKey - 1);
                const auto [properties, methods] = interfaceMembers(library, entry.SearchKey);

                BeginTypeSection(trace, entry.Name, entry.SearchKey,
                                 {ChapterSection::Interfaces, "Interfaces", "Interface Name: ", "Interface"}, i == 0);
                if (const std::vector<std::string> bases = baseChain(type); !bases.empty())
                    PrintTypeNames("Inherits: ", bases, " \u2192 ");
                if (const std::string words = interfaceFlagWords(type.model().flags); !words.empty())
                    PrintParagraph("Attributes: \t" + words);
                // With the facts, above the rule: the members' headings keep their room below it.
                if (const std::string comment = typeCommentLine(type); !comment.empty()) PrintCodeLine(comment, false);
                window.DrawSeparatorLine();
                // The header and footer name the interface from here on.
                window.PrintPageHeaderFooter();

                const MemberOwner owner{ChapterSection::Interfaces, entry.Name, entry.SearchKey};
                if (!properties.empty()) {
                    PrintHeading(1, "Properties", 3);
                    progress.StartProgress(MemberBar, static_cast<std::int32_t>(properties.size()));
                    const bool finished = WriteMembers(trace, properties, owner, false);
                    progress.EndProgress(MemberBar);
                    if (!finished) break;
                    window.DrawSeparatorLine();
                }
                progress.StartProgress(MemberBar, static_cast<std::int32_t>(methods.size()));
                if (!methods.empty()) {
                    PrintHeading(1, "Methods", 3);
                    WriteMembers(trace, methods, owner, true);
                    progress.ShowProgress(MemberBar);
                }
                if (cancelled()) break;
            }
            progress.EndProgress(ClassBar);
        },
        SectionRecovery::EndClassBar);
}

} // namespace qm::engine
