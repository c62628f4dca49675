// The alias section of a component's chapter: each alias the library defines, with the type it
// stands for ("Public Type Colour = Long"), but those that only name a type the compiler left
// unnamed: that type is titled by the alias instead (PublicNames.h).

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/DeclarationLines.h"
#include "engine/SectionSupport.h"
#include "output/PrinterSetup.h"

#include "qm/surface/Surface.h"

namespace qm::engine {

using namespace qm::typelib;
using namespace sections;

void clsPrint::OutputAliases() {
    WriteSection(
        "OutputAliases",
        [&](ProcedureTrace &trace, output::PreviewWindow &window, const TypeLibraryInfo &library) {
            output::ProgressWindow &progress = window.progress;

            surface::Surface &surface = window.surface();
            markTarget(surface, targets_.sectionKey(ChapterSection::Aliases), "Aliases", 2);
            PrintHeading(1, "Aliases", 2);
            window.DrawSeparatorLine();
            progress.UpdateStatusComponent(ClassBar, "Alias Definitions");
            progress.StartProgress(ClassBar, static_cast<std::int32_t>(window.lstTypeInfos.ListCount()));
            for (const auto &entry : window.lstTypeInfos) {
                progress.ShowProgress(ClassBar);
                trace.Stage("Get typeinfo for '" + entry.name + "'");
                const TypeEntry alias = library.typeAt(entry.searchKey - 1);
                const QString key = targets_.typeKey(ChapterSection::Aliases, entry.name);
                output::DefineTextStyle("Identifier Text");
                markTarget(surface, key, entry.name, 3);
                if (const std::string comment = typeCommentLine(alias); !comment.empty()) PrintCodeLine(comment, false);
                const int page = pageOfPrinted(surface, [&] { PrintCodeLine(aliasLine(*this, alias), false); });
                AddIndexEntry(entry.name, "Alias", key, page);
                if (cancelled()) break;
            }
            window.DrawSeparatorLine();
            progress.EndProgress(ClassBar);
        },
        SectionRecovery::EndClassBar);
}

} // namespace qm::engine
