// The record section of a component's chapter: each record (and, with every type documented,
// each union) as a block of its fields, over the names in lstTypeInfos.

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

// Writes the record section of a component's chapter by walking lstTypeInfos, which
// ProcessTypeLibrary fills just before the call. Entries that are neither records nor unions are
// passed over; the others become a block of an opening line, field lines and a closing line. Types
// and fields are marked as link targets first and indexed once printed, with their page.
// WriteSection supplies the trace, the window and the open library, and steps the class bar if the
// body throws.
void clsPrint::OutputRecords() {
    WriteSection(
        "OutputRecords",
        [&](ProcedureTrace &trace, output::PreviewWindow &window, const TypeLibraryInfo &library) {
            ProgressWindow &progress = window.progress;

            surface::Surface &surface = window.surface();
            markTarget(surface, targets_.sectionKey(ChapterSection::Types), "Types", 2);
            PrintHeading(1, "Types", 2);
            window.DrawSeparatorLine();
            progress.UpdateStatusComponent(ClassBar, "Type Defintions");
            progress.StartProgress(ClassBar, static_cast<std::int32_t>(window.lstTypeInfos.ListCount()));
            for (const auto &entry : window.lstTypeInfos) {
                const std::string &name = entry.name;
                progress.ShowProgress(ClassBar);
                trace.Stage("Get typeinfo for '" + name + "'");
                // By its key: the list names it as the document does, which may be its alias.
                const TypeEntry type = library.typeAt(entry.searchKey - 1);
                const bool isUnion = type.KindOfType() == static_cast<std::int32_t>(TypeKind::Union);
                // The bar has already been stepped for this entry: its total is ListCount, so
                // skipped kinds must count as well.
                if (type.KindOfType() != static_cast<std::int32_t>(TypeKind::Record) && !isUnion) continue;
                const RecordWords words = recordWords(isUnion);

                const QString typeKey = targets_.typeKey(ChapterSection::Types, name);
                PrintParagraph(" ");
                markTarget(surface, typeKey, name, 3);
                if (const std::string comment = typeCommentLine(type); !comment.empty()) PrintCodeLine(comment, false);
                // The page for the index comes out of the call that prints the line, so the entry
                // can only be added afterwards.
                const int typePage =
                    pageOfPrinted(window.surface(), [&] { PrintCodeLine(std::string(words.begin) + name, false); });
                AddIndexEntry(name, words.indexKind, typeKey, typePage);
                trace.Stage("Processing Members in '" + name + "'");
                for (const MemberEntry &field : type.MemberList()) {
                    const QString key = targets_.memberKey(ChapterSection::Types, name, field.Name());
                    markTarget(surface, key, field.Name(), 0);
                    output::DefineTextStyle("Identifier Text");
                    trace.Stage("Processing Member '" + field.Name() + "' in '" + name + "'");
                    trace.Stage("Translate ReturnType for Member '" + field.Name() + "' in '" + name + "'");
                    const int page =
                        pageOfPrinted(window.surface(), [&] { PrintCodeLine(recordFieldLine(*this, field), false); });
                    AddIndexEntry(field.Name(), words.memberIndexKind, key, page);
                    // A cancel leaves only the field loop: the closing line below is still
                    // printed, so the block is not left open, and the next test then leaves the
                    // type loop.
                    if (cancelled()) break;
                }
                PrintCodeLine(words.end, false);
                if (cancelled()) break;
            }
            // Reached after a cancel too, because both loops are left by break and not by return.
            window.DrawSeparatorLine();
            progress.EndProgress(ClassBar);
        },
        SectionRecovery::StepClassBar);
}

} // namespace qm::engine
