#pragma once
// The documentation engine: the one object that turns type libraries into a document. This
// much of it opens a library and composes the declarations of its members; the document run
// builds on it.

#include "engine/DocumentTargets.h"
#include "engine/PublicNames.h"
#include "output/PageComposer.h"
#include "output/PreviewWindow.h"

#include "qm/typelib/TypeLibService.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm::ui {
class ComponentNodes;
struct ComponentNode;
} // namespace qm::ui

namespace qm {
class ProcedureTrace;
}

namespace qm::engine {

class clsPrint : public typelib::CustomFilter, public output::PageComposer {
public:
    explicit clsPrint(typelib::TypeInfoService &service);

    // Picks the plain methods (invoke kinds exactly 1) out of a member search.
    void Visit(const typelib::MemberSearchItem &Item, std::int32_t &Action) override;

    // Opens the file and makes it the current library; on failure tells the user, clears the
    // current library and returns false.
    bool GetTypeLibInfo(const std::string &sFile);
    const std::optional<typelib::TypeLibraryInfo> &currentLibrary() const { return currentLibrary_; }
    // "file: warning" for each part that the reader had to leave out of a library GetTypeLibInfo
    // opened (since the current run began): what is missing from the document. A run ends by
    // telling the user of them.
    const std::vector<std::string> &readWarnings() const { return readWarnings_; }
    void setCurrentLibrary(std::optional<typelib::TypeLibraryInfo> library) {
        currentLibrary_ = std::move(library);
        publicNames_ = {};
    }

    // The one-line Basic declaration of a member of the class with search key SearchData.
    std::string PrototypeMember(std::int32_t SearchData, std::int32_t InvokeKinds, std::int32_t MemberId,
                                const std::string &MemberName, bool bMethod, std::string &HelpText);
    // The leading word or words of a declaration for these invoke kinds.
    std::string InvokeInfo(std::int32_t InvokeKinds);
    // A parameter's default value as a declaration writes it; "" when none can be given.
    std::string ProduceDefaultValue(const typelib::Variant &DefVal,
                                    const std::optional<typelib::TypeEntry> &tliTypeInfo);
    // The name of a record field's type.
    std::string TranslateType(const typelib::TypeReference &type);

    // Paints one declaration line onto ActivePrinter, token by token in the fonts of their
    // categories, wrapped with continuation marks, and ends the output line. `fProcHeader` is
    // handed to the font selection, which does not use it. Always 0.
    std::int32_t PrintCodeLine(const std::string &Line, bool fProcHeader);

    // The preview window whose surface and working lists the run uses; must be set before a run.
    void setPreviewWindow(output::PreviewWindow *window) { preview_ = window; }
    // Raises qm::Failure 91 when none is set.
    output::PreviewWindow &previewWindow() const;

    // ---- The document run ----
    // Documents the ticked nodes of `Nodes` (under "Controls", then "TypeLibraries") and then
    // the files of the file box, as a preview, a print or (ExportFileName set) an export.
    void ProcessObjects(ui::ComponentNodes &Nodes, bool preview, const std::vector<std::string> &fileBox = {});
    void PrintChildren(const ui::ComponentNode &node);
    void PrintNode(const ui::ComponentNode &node);
    void GetNodeDetails(const ui::ComponentNode &node, std::string &fileName, std::string &version, std::string &guid);
    // The chapter of the current library.
    void ProcessTypeLibrary();
    void PrintCverSheet();

    // ---- Type sections, over the names in the preview window's lstTypeInfos ----
    void OutputEnums();
    void OutputRecords();
    void OutputClasses();
    // The interfaces and dispinterfaces that no class shows as its default interface.
    void OutputInterfaces();
    // The modules of the current library: their functions as DLL declarations, their constants.
    void OutputModules();
    // The aliases of the current library, each with the type it stands for, but those that name
    // a type the compiler left unnamed (PublicNames.h).
    void OutputAliases();
    // The name the document gives a type: its public name (PublicNames.h) when the options
    // document every type and it is one of the current library's, else its own.
    std::string DocumentedName(const typelib::TypeEntry &type);
    void PrintMemberName(const std::string &name);
    void PrintMemberDescription(const std::string &text);

    // ---- Changes since an earlier build ----
    // A chapter "Changes since …" after the classes of every documented library that the build
    // named by Options.EarlierBuildFileName is a build of; nothing when the option is empty.
    void OutputChanges();
    // How many chapters of changes the runs have written.
    std::int32_t changeChaptersWritten() const { return changeChaptersWritten_; }
    // A build of the same library: the same GUID, or the same name when a build has no GUID.
    static bool isEarlierBuildOf(const typelib::TypeLibraryInfo &earlier, const typelib::TypeLibraryInfo &current);

    // ---- Index and contents ----
    // An index row for a name printed on the current page, or on `page` when it is given;
    // `target` is the key of the place the row leads to ("" for none).
    void AddIndexEntry(const std::string &name, const std::string &kind, const QString &target = {}, int page = 0);
    void OutputIndex();
    void PrintTOC();
    // One entry per documented class: component, TAB, class, TAB, page.
    std::vector<std::string> &contentsEntries() { return contentsEntries_; }
    // The key of each contents entry's class, in the same order.
    std::vector<QString> &contentsTargets() { return contentsTargets_; }
    // The keys of the document's places, for its links and anchors.
    DocumentTargets &targets() { return targets_; }
    std::int32_t indexRowCounter = 0;

private:
    // What a section writer does around its body: the trace, the preview window and the open
    // library it writes from, and a failure reported with the progress window put right for the
    // next section: the class bar ended, or stepped on where the next section counts on it (the
    // records' failure leaves the classes their share of the bar).
    enum class SectionRecovery { EndClassBar, StepClassBar };
    using SectionBody =
        std::function<void(ProcedureTrace &, output::PreviewWindow &, const typelib::TypeLibraryInfo &)>;
    void WriteSection(const char *procedure, const SectionBody &body, SectionRecovery recovery);

    // The type whose members a member list declares: its section, name and search key.
    struct MemberOwner {
        ChapterSection section;
        std::string name;
        std::int32_t searchKey;
    };
    // How a member list other than a class's or an interface's declares a member (and gives its
    // description), and what the index calls it.
    struct MemberDeclaration {
        using Line = std::function<std::string(const typelib::MemberSearchItem &, std::string &help)>;
        Line line;
        std::string indexKind;
    };
    // Writes one member list of a class, interface or module, name, description and declaration
    // for each, indexed; false when the run was cancelled on the way. Without `declaration`,
    // members are declared by PrototypeMember and indexed as methods, properties and events.
    bool WriteMembers(ProcedureTrace &trace, const std::vector<typelib::MemberSearchItem> &members,
                      const MemberOwner &owner, bool bMethod, const MemberDeclaration *declaration = nullptr);
    // What a section of classes or interfaces calls its types.
    struct TypeSectionKind {
        ChapterSection section;
        const char *sectionTitle; // "Classes"
        std::string headingLabel; // "Class Name: "
        const char *indexKind;    // "Class"
    };
    // Begins the section of the type `name` (found by its search key, as names may repeat) on a
    // new page: its place (and the section's, for the `first` type), heading, contents and index
    // entries and GUID line.
    typelib::TypeEntry BeginTypeSection(ProcedureTrace &trace, const std::string &name, std::int32_t searchKey,
                                        const TypeSectionKind &kind, bool first);
    // A line of a type section's facts that names types, "Inherits: \tINode → INamed", each name
    // a link to its section where the document has one.
    void PrintTypeNames(const std::string &label, const std::vector<std::string> &names, const std::string &separator);
    // The interfaces a class implements and the events it sources, each a link, and whether a
    // client can create it.
    void PrintClassInterfaces(const typelib::TypeEntry &type);

    typelib::TypeInfoService &service_;
    output::PreviewWindow *preview_ = nullptr;
    // Why the last GetTypeLibInfo failed, for the run's message about the file box.
    struct OpenFailure {
        std::int32_t number = 0;
        std::string description;
    } openFailure_;
    std::vector<std::string> contentsEntries_;
    std::vector<QString> contentsTargets_;
    DocumentTargets targets_;
    std::optional<typelib::TypeLibraryInfo> currentLibrary_;
    PublicNames publicNames_; // of currentLibrary_, made when first asked for
    std::int32_t changeChaptersWritten_ = 0;
    std::vector<std::string> readWarnings_;
};

// The message that ends a run whose libraries were read with warnings: the first of them, and
// how many more there are.
std::string readWarningsMessage(const std::vector<std::string> &warnings);

// Kind 8 stands for a type whose kind could not be learned.
constexpr std::int32_t UnknownTypeKind = 8;

// Follows aliases from `type` to the type they stand for, with a bound so that an alias chain
// that loops ends; nullopt (kind 8) when the chain cannot be followed.
std::optional<typelib::TypeEntry> resolveAliases(const typelib::TypeEntry &type);

} // namespace qm::engine
