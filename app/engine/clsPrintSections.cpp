// The type sections of a component's chapter: enumerations, records and classes, each over the
// names in lstTypeInfos, feeding the index, the contents and the progress window as they go.

#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/DeclarationLines.h"
#include "engine/InterfaceTypes.h"
#include "engine/SectionSupport.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "qm/surface/Surface.h"

#include <exception>

namespace qm::engine {

using namespace qm::typelib;
using output::ProgressWindow;

using namespace sections;

void clsPrint::OutputEnums() {
    ProcedureTrace trace("clsPrint", "OutputEnums");
    output::PreviewWindow *window = nullptr;
    try {
        window = &previewWindow();
        if (!currentLibrary_) throw Failure(failure::ElementNotFound, "no library is open");
        const TypeLibraryInfo &library = *currentLibrary_;
        ProgressWindow &progress = window->progress;

        window->DrawSeparatorLine();
        surface::Surface &surface = window->surface();
        markTarget(surface, targets_.sectionKey(ChapterSection::Enums), "Enums", 2);
        PrintHeading(1, "Enums", 2);
        progress.UpdateStatusComponent(ClassBar, "Enum Defintions");
        progress.StartProgress(ClassBar, static_cast<std::int32_t>(window->lstTypeInfos.ListCount()));
        for (const auto &entry : window->lstTypeInfos) {
            trace.Stage("Get typeinfo for '" + entry.name + "'");
            progress.ShowProgress(ClassBar);
            // By its key: the list names it as the document does, which may be its alias.
            const TypeEntry type = library.typeAt(entry.searchKey - 1);
            const std::string &name = entry.name;
            if (type.KindOfType() == static_cast<std::int32_t>(TypeKind::Enum)) {
                output::DefineTextStyle("Identifier Text");
                markTarget(surface, targets_.typeKey(ChapterSection::Enums, name), name, 3);
                PrintMemberName(name);
                if (const std::string comment = typeCommentLine(type); !comment.empty()) PrintCodeLine(comment, false);
                PrintCodeLine("Public Enum " + name, false);
                for (const MemberEntry &member : type.MemberList()) {
                    const QString key = targets_.memberKey(ChapterSection::Enums, name, member.Name());
                    markTarget(surface, key, member.Name(), 0);
                    const int page =
                        pageOfPrinted(window->surface(), [&] { PrintCodeLine(enumMemberLine(member), false); });
                    AddIndexEntry(member.Name(), "Enum Member", key, page);
                }
                PrintCodeLine("End Enum", false);
            }
            if (cancelled()) break;
        }
        progress.EndProgress(ClassBar);
        window->DrawSeparatorLine();
    } catch (const std::exception &failure) {
        reportSectionFailure(trace, failure, [&] {
            if (window) window->progress.EndProgress(ClassBar);
        });
    }
}

void clsPrint::OutputRecords() {
    ProcedureTrace trace("clsPrint", "OutputRecords");
    output::PreviewWindow *window = nullptr;
    try {
        window = &previewWindow();
        if (!currentLibrary_) throw Failure(failure::ElementNotFound, "no library is open");
        const TypeLibraryInfo &library = *currentLibrary_;
        ProgressWindow &progress = window->progress;

        surface::Surface &surface = window->surface();
        markTarget(surface, targets_.sectionKey(ChapterSection::Types), "Types", 2);
        PrintHeading(1, "Types", 2);
        window->DrawSeparatorLine();
        progress.UpdateStatusComponent(ClassBar, "Type Defintions");
        progress.StartProgress(ClassBar, static_cast<std::int32_t>(window->lstTypeInfos.ListCount()));
        for (const auto &entry : window->lstTypeInfos) {
            const std::string &name = entry.name;
            progress.ShowProgress(ClassBar);
            trace.Stage("Get typeinfo for '" + name + "'");
            // By its key: the list names it as the document does, which may be its alias.
            const TypeEntry type = library.typeAt(entry.searchKey - 1);
            const bool isUnion = type.KindOfType() == static_cast<std::int32_t>(TypeKind::Union);
            if (type.KindOfType() != static_cast<std::int32_t>(TypeKind::Record) && !isUnion) continue;
            const RecordWords words = recordWords(isUnion);

            const QString typeKey = targets_.typeKey(ChapterSection::Types, name);
            PrintParagraph(" ");
            markTarget(surface, typeKey, name, 3);
            if (const std::string comment = typeCommentLine(type); !comment.empty()) PrintCodeLine(comment, false);
            const int typePage =
                pageOfPrinted(window->surface(), [&] { PrintCodeLine(std::string(words.begin) + name, false); });
            AddIndexEntry(name, words.indexKind, typeKey, typePage);
            trace.Stage("Processing Members in '" + name + "'");
            for (const MemberEntry &field : type.MemberList()) {
                const QString key = targets_.memberKey(ChapterSection::Types, name, field.Name());
                markTarget(surface, key, field.Name(), 0);
                output::DefineTextStyle("Identifier Text");
                trace.Stage("Processing Member '" + field.Name() + "' in '" + name + "'");
                trace.Stage("Translate ReturnType for Member '" + field.Name() + "' in '" + name + "'");
                const int page =
                    pageOfPrinted(window->surface(), [&] { PrintCodeLine(recordFieldLine(*this, field), false); });
                AddIndexEntry(field.Name(), words.memberIndexKind, key, page);
                if (cancelled()) break;
            }
            PrintCodeLine(words.end, false);
            if (cancelled()) break;
        }
        window->DrawSeparatorLine();
        progress.EndProgress(ClassBar);
    } catch (const std::exception &failure) {
        // The chapter goes on with the classes, whose count the class bar already includes.
        reportSectionFailure(trace, failure, [&] {
            if (window) window->progress.ShowProgress(ClassBar);
        });
    }
}

void clsPrint::OutputClasses() {
    ProcedureTrace trace("clsPrint", "OutputClasses");
    output::PreviewWindow *window = nullptr;
    try {
        window = &previewWindow();
        if (!currentLibrary_) throw Failure(failure::ElementNotFound, "no library is open");
        const TypeLibraryInfo &library = *currentLibrary_;
        ProgressWindow &progress = window->progress;
        const output::SortedTypeList &names = window->lstTypeInfos;

        progress.StartProgress(ClassBar, static_cast<std::int32_t>(names.ListCount()));
        for (std::size_t i = 0; i < names.ListCount(); ++i) {
            const std::string name = names.item(i).name;
            progress.ShowProgress(ClassBar);
            progress.UpdateStatusComponent(ClassBar, name);

            trace.Stage("Get all class members for '" + name + "'");
            MemberSearchList all = library.MembersOfType(library.SearchKeyOfType(name), documentedMemberScope());
            trace.Stage("Extract methods from members for '" + library.Name() + "'");
            const MemberSearchList methods = all.FilterWith(*this);
            const MemberSearchList properties = all.Remaining();

            const TypeEntry type =
                BeginTypeSection(trace, name, {ChapterSection::Classes, "Classes", "Class Name: ", "Class"}, i == 0);
            if (options::Options().DocumentAllTypes) PrintClassInterfaces(type);
            window->DrawSeparatorLine();
            // The header and footer name the class from here on.
            window->PrintPageHeaderFooter();

            const std::int32_t searchKey = names.item(i).searchKey;
            if (properties.Count() > 0) {
                PrintHeading(1, "Properties", 3);
                progress.StartProgress(MemberBar, properties.Count());
                const bool finished =
                    WriteMembers(trace, properties.Items(), {ChapterSection::Classes, name, searchKey}, false);
                progress.EndProgress(MemberBar);
                if (!finished) break;
                window->DrawSeparatorLine();
            }

            progress.StartProgress(MemberBar, methods.Count());
            if (methods.Count() > 0) {
                PrintHeading(1, "Methods", 3);
                WriteMembers(trace, methods.Items(), {ChapterSection::Classes, name, searchKey}, true);
                progress.ShowProgress(MemberBar);
            }
            if (cancelled()) break;
        }
        progress.EndProgress(ClassBar);
    } catch (const std::exception &failure) {
        reportSectionFailure(trace, failure, [&] {
            if (window) window->progress.EndProgress(ClassBar);
        });
    }
}

TypeEntry clsPrint::BeginTypeSection(ProcedureTrace &trace, const std::string &name, const TypeSectionKind &kind,
                                     bool first) {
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
    const TypeEntry type = currentLibrary_->TypeByName(name);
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

void clsPrint::PrintMemberName(const std::string &name) {
    output::ApplyTextStyle("Member Name Text");
    PrintParagraph("");
    PrintParagraph(name);
}

void clsPrint::PrintMemberDescription(const std::string &text) {
    if (text.empty()) return;
    output::SetFonts("Member Description Text");
    // Word by word, so that a long description wraps between words.
    std::string::size_type start = 0;
    for (auto space = text.find(' '); space != std::string::npos; space = text.find(' ', start)) {
        DrawText(text.substr(start, space - start) + " ");
        start = space + 1;
    }
    DrawText(text.substr(start));
    PrintParagraph("");
}

} // namespace qm::engine
