// Quillmark binds to entries 7, 8 and 9 of _ErrorTrace by their number: the table of the object
// created by class identifier must have Context, Stage and ShowError there, and the type
// library that describes the interface must give every member the entry the C++ table has.

#include "MorvidaEnvironment.h"

#include "qm/com/Automation.h"
#include "qm/morvida/Morvida.h"
#include "qm/typelib/LibraryFile.h"

#include <gtest/gtest.h>

namespace qm::com {
namespace {

using morvida::_ErrorTrace;

// The object's table of entries, as a caller without the C++ declaration sees it.
void *entry(_ErrorTrace *object, std::size_t index) {
    void **table = *reinterpret_cast<void ***>(object);
    return table[index];
}

using ContextEntry = HRESULT (*)(_ErrorTrace *, IDispatch *, IDispatch *, const char *, const char *, const char *);
using StageEntry = HRESULT (*)(_ErrorTrace *, const char *);
using ShowErrorEntry = HRESULT (*)(_ErrorTrace *, morvida::ERROR_SEVERITY *);

TEST(Binding, EntriesSevenEightAndNineAreContextStageAndShowError) {
    auto trace = create<_ErrorTrace>(morvida::CLSID_ErrorTrace, morvida::IID__ErrorTrace, morvida::ProgId);
    auto app = ApplicationInfo::create({"Quillmark", 1, 2, 3, "Quillmark", "/opt"});
    auto record = ErrorRecord::create();
    record->raise(13, "clsPrint", "Type mismatch");

    const auto context = reinterpret_cast<ContextEntry>(entry(trace.get(), 7));
    const auto stage = reinterpret_cast<StageEntry>(entry(trace.get(), 8));
    const auto showError = reinterpret_cast<ShowErrorEntry>(entry(trace.get(), 9));
    ASSERT_EQ(context(trace.get(), app.get(), record.get(), "clsPrint", "ProcessObjects", "Entry Point"), S_OK);
    ASSERT_EQ(stage(trace.get(), "Loading keywords"), S_OK);
    morvida::ERROR_SEVERITY severity = morvida::ES_WARNING;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(showError(trace.get(), &severity), S_OK);
    const std::string shown = ::testing::internal::GetCapturedStderr();

    EXPECT_NE(shown.find("Error Number  : 13\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Version       : 1.2.3\n"), std::string::npos) << shown;
    EXPECT_NE(
        shown.find("Component     : clsPrint\nMember        : ProcessObjects\nStage         : Loading keywords\n"),
        std::string::npos)
        << shown;
    record->clear();
}

TEST(Binding, TypeLibraryGivesEachMemberTheEntryOfTheTable) {
    const auto library = typelib::readLibraryFile({QM_SOURCE_DIR "/errortrace/morvida.tlb"});
    ASSERT_TRUE(library) << library.error().message;
    EXPECT_EQ(library->guid.toString(), morvida::LIBID_Morvida.toString());
    const typelib::TypeInfo *itf = nullptr;
    for (const typelib::TypeInfo &type : library->types)
        if (type.name == "_ErrorTrace") itf = &type;
    ASSERT_NE(itf, nullptr);
    EXPECT_EQ(itf->guid.toString(), morvida::IID__ErrorTrace.toString());

    // Member, entry: the order of the C++ declaration of _ErrorTrace.
    const std::pair<const char *, int> table[] = {
        {"Context", 7},
        {"Stage", 8},
        {"ShowError", 9},
        {"SaveError", 10},
        {"SavedErrorNumber", 11},
        {"SavedErrorSource", 12},
        {"SavedErrorDescription", 13},
        {"RethrowSavedError", 14},
        {"TRACE", 15},
        {"ReadOption", 16},
        {"StringToBoolean", 17},
    };
    ASSERT_EQ(itf->funcs.size(), std::size(table));
    auto trace = create<_ErrorTrace>(morvida::CLSID_ErrorTrace, morvida::IID__ErrorTrace);
    for (std::size_t i = 0; i < itf->funcs.size(); ++i) {
        const typelib::Func &func = itf->funcs[i];
        EXPECT_EQ(func.name, table[i].first);
        // A 32-bit library counts entries of 4 bytes.
        EXPECT_EQ(func.vtableOffset / 4, table[i].second) << func.name;
        // The dual interface's late binding answers the library's dispatch identifiers.
        DispId id = DISPID_UNKNOWN;
        const char *names[] = {func.name.c_str()};
        EXPECT_EQ(trace->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK) << func.name;
        EXPECT_EQ(id, func.memid) << func.name;
    }
}

} // namespace
} // namespace qm::com
