// What the type sections of a chapter share: the heading of a class, interface or module
// section, its lines of type names, and the member lists with their names and descriptions.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/DeclarationLines.h"
#include "engine/SectionSupport.h"
#include "output/PrinterSetup.h"
#include "engine/InterfaceTypes.h"
#include "output/ExportOutput.h"
#include "output/RunState.h"

#include "qm/surface/Surface.h"

namespace qm::engine {

using namespace qm::typelib;
using output::ProgressWindow;
using namespace sections;

void clsPrint::WriteSection(const char *procedure, const SectionBody &body, SectionRecovery recovery) {
    ProcedureTrace trace("clsPrint", procedure);
    output::PreviewWindow *window = nullptr;
    try {
        window = &previewWindow();
        if (!currentLibrary_) throw Failure(failure::ElementNotFound, "no library is open");
        body(trace, *window, *currentLibrary_);
    } catch (const std::exception &failure) {
        reportSectionFailure(trace, failure, [&] {
            if (!window) return;
            if (recovery == SectionRecovery::StepClassBar) window->progress.ShowProgress(ClassBar);
            else window->progress.EndProgress(ClassBar);
        });
    }
}

TypeEntry clsPrint::BeginTypeSection(ProcedureTrace &trace, const std::string &name, std::int32_t searchKey,
                                     const TypeSectionKind &kind, bool first) {
    output::PreviewWindow &window = previewWindow();
    window.PrepareNewPage();
    // Named only now: the page that PrepareNewPage ended is dressed as it ends, and its header
    // must name the type on it, not the one that begins on the next.
    output::run().CurrentClassName = name;
    output::SetExportRtfHeader(window.surface());
    const QString key = targets_.typeKey(kind.section, name);
    contentsEntries_.push_back(output::run().CurrentComponentName + "\t" + output::run().CurrentClassName + "\t" +
                               std::to_string(output::ReaderPageNumber(window.surface().CurrentPage())));
    contentsTargets_.resize(contentsEntries_.size() - 1);
    contentsTargets_.push_back(key);

    trace.Stage("Get typeinfo for '" + name + "'");
    const TypeEntry type = currentLibrary_->typeAt(searchKey - 1);
    if (first) markTarget(window.surface(), targets_.sectionKey(kind.section), kind.sectionTitle, 2);
    markTarget(window.surface(), key, type.Name(), 3);
    PrintHeading(1, kind.headingLabel + type.Name(), 2);
    AddIndexEntry(type.Name(), kind.indexKind, key);
    output::ApplyTextStyle("Heading 2 Text");
    PrintParagraph("GUID: \t" + type.TypeGuid());
    return type;
}

bool clsPrint::WriteMembers(ProcedureTrace &trace, const std::vector<MemberSearchItem> &members,
                            const MemberOwner &owner, bool bMethod, const MemberDeclaration *declaration) {
    output::PreviewWindow &window = previewWindow();
    ProgressWindow &progress = window.progress;
    const std::string kind = bMethod ? "Method" : "Property";
    const std::string stage = bMethod ? "Prototype method '" : "Prototype property '";
    for (const MemberSearchItem &member : members) {
        if (cancelled()) return false;
        const std::int32_t kinds = member.InvokeKinds();
        const QString key = targets_.memberKey(owner.section, owner.name, member.Name());
        progress.UpdateStatusComponent(MemberBar, member.Name());
        progress.ShowProgress(MemberBar);
        trace.Stage(stage + owner.name + "'");
        std::string help;
        const std::string line =
            declaration ? declaration->line(member, help)
                        : PrototypeMember(owner.searchKey, kinds, member.MemberId(), member.Name(), bMethod, help);
        markTarget(window.surface(), key, member.Name(), 0);
        // Marked as an object browser marks what a Basic programmer does not see.
        const std::string marks = memberMarks(member);
        PrintMemberName(marks.empty() ? member.Name() : member.Name() + " (" + marks + ")");
        // Indexed once the name is printed: the page it landed on, which may be the next.
        AddIndexEntry(member.Name(),
                      declaration                    ? declaration->indexKind
                      : (kinds & invoke::Event) != 0 ? "Event"
                                                     : kind,
                      key);
        PrintMemberDescription(help);
        PrintCodeLine(line, false);
    }
    return !cancelled();
}

// The empty paragraph sets the name off from the text above it. The style is applied first, so it
// covers both.
void clsPrint::PrintMemberName(const std::string &name) {
    output::ApplyTextStyle("Member Name Text");
    PrintParagraph("");
    PrintParagraph(name);
}

// Prints the help text between a member's name and its declaration. Without a text it prints
// nothing, not even the closing paragraph, so no gap appears.
void clsPrint::PrintMemberDescription(const std::string &text) {
    if (text.empty()) return;
    output::SetFonts("Member Description Text");
    // Word by word, so that a long description wraps between words.
    std::string::size_type start = 0;
    // "Returns the name" is drawn as "Returns ", "the " and, after the loop, "name". The next
    // search runs after start has moved past the space, so the loop always advances; two spaces in
    // a row draw a single space as a piece of its own.
    for (auto space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
        DrawText(text.substr(start, space - start) + " ");
        start = space + 1;
    }
    DrawText(text.substr(start));
    // Ends the line that the pieces were drawn on, so the declaration starts on a line of its own.
    PrintParagraph("");
}

void clsPrint::PrintTypeNames(const std::string &label, const std::vector<std::string> &names,
                              const std::string &separator) {
    surface::Surface &surface = previewWindow().surface();
    DrawText(label + "\t");
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) DrawText(separator);
        const QString link = targets_.linkFor(names[i]);
        if (!link.isEmpty()) surface.setLink(link);
        DrawText(names[i]);
        if (!link.isEmpty()) surface.setLink(QString());
    }
    PrintParagraph("");
}


} // namespace qm::engine
