// The registry class over a registry of its own: what each operation gives for the keys and
// values other programs leave behind, and where its buffers end.

#include "TempRegistry.h"
#include "catalogue/Regtools.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using qm::registry::Root;
using qm::registry::Value;
using qm::registry::ValueType;
using qm::ui::Regtools;

// Regtools works on whichever Registry instance is current, so a test sets up its TempRegistry
// before calling an operation that reads or writes.
const Regtools &regtools() { return Regtools::instance(); }

// Builds a value from exact bytes, for types and contents the string and double word helpers do
// not cover.
Value bytes(ValueType type, std::vector<std::uint8_t> data) { return Value{type, std::move(data)}; }

// A string of `total` bytes in all, the terminating NUL included.
Value terminatedStringOfBytes(std::size_t total) { return Value::string(std::string(total - 1, 'v'), true); }

struct EnumCase {
    const char *name;
    std::vector<std::string> keys; // created under HKEY_CURRENT_USER
    std::string path;
    // Includes element 0, which is an empty string in every row; real names start at element 1.
    std::vector<std::string> expected;
};

class EnumRegistryKeysTest : public ::testing::TestWithParam<EnumCase> {};

// Only the deepest keys are named in a row; putKey creates the keys above them, such as "List" for
// "List\beta".
TEST_P(EnumRegistryKeysTest, ListsSubkeysFromElementOne) {
    const EnumCase &row = GetParam();
    qm::testing::TempRegistry temp;
    for (const std::string &key : row.keys) temp.putKey(Root::CurrentUser, key);
    EXPECT_EQ(regtools().EnumRegistryKeys(Root::CurrentUser, row.path), row.expected);
}

// This is 41 characters over the limit of 259, so a cut is certain.
const std::string Long300(300, 'L');
const std::string Long259(259, 'L');
// 258 one-byte characters and a two-byte one: the 259th byte would be half a character.
const std::string AccentAtCut = std::string(258, 'a') + "\xC3\xA9" + "z";

// A missing key and a key without subkeys give the same result, so a caller cannot tell them
// apart. Subkeys come back sorted without regard to case and not in order of creation. For
// AccentAtCut a cut at 259 bytes would keep the first byte of the two-byte character, so the name
// ends one byte earlier, at 258.
INSTANTIATE_TEST_SUITE_P(
    Regtools, EnumRegistryKeysTest,
    ::testing::Values(
        EnumCase{"registry_order_after_empty_element_0",
                 {"List\\beta", "List\\Alpha", "List\\gamma"},
                 "List",
                 {"", "Alpha", "beta", "gamma"}},
        EnumCase{"missing_key_gives_element_0_only", {"List"}, "Nowhere", {""}},
        EnumCase{"key_without_subkeys_gives_element_0_only", {"List"}, "List", {""}},
        EnumCase{"empty_path_enumerates_the_root", {"Top\\Below"}, "", {"", "Top"}},
        EnumCase{"names_are_not_paths", {"List\\One\\Deeper", "List\\Two"}, "List", {"", "One", "Two"}},
        EnumCase{"long_name_cut_to_259_characters", {"List\\" + Long300}, "List", {"", Long259}},
        EnumCase{"cut_never_splits_a_character", {"List\\" + AccentAtCut}, "List", {"", std::string(258, 'a')}}),
    qm::testing::RowName{});

struct DefaultValueCase {
    const char *name;
    std::optional<Value> value; // the default value of "Key"; none: the key has no default
    std::string path;
    std::string expected;
};

class GetDefaultValueTest : public ::testing::TestWithParam<DefaultValueCase> {};

// "Key" is created even when the row has no value, so that row tests an existing key without a
// default and not a missing key.
TEST_P(GetDefaultValueTest, ReadsTheUnnamedValue) {
    const DefaultValueCase &row = GetParam();
    qm::testing::TempRegistry temp;
    temp.putKey(Root::ClassesRoot, "Key");
    if (row.value) temp.put(Root::ClassesRoot, "Key", "", *row.value);
    EXPECT_EQ(regtools().GetDefaultValue(Root::ClassesRoot, row.path), row.expected);
}

// The limit counts stored bytes, the NUL included: 1023 bytes give 1022 characters, while 1024
// bytes give an empty text. Only a NUL is taken off the end, so "Widget" stored without one keeps
// its "t". A missing key, a missing default and a value that is no string all read as empty too.
INSTANTIATE_TEST_SUITE_P(Regtools, GetDefaultValueTest,
                         ::testing::Values(DefaultValueCase{"string_less_its_terminating_nul",
                                                            Value::string("Widget Library"), "Key", "Widget Library"},
                                           DefaultValueCase{"string_without_nul_keeps_its_last_character",
                                                            Value::string("Widget", false), "Key", "Widget"},
                                           DefaultValueCase{"missing_key", Value::string("x"), "Other", ""},
                                           DefaultValueCase{"key_without_default_value", std::nullopt, "Key", ""},
                                           DefaultValueCase{"1023_bytes_fit_the_buffer", terminatedStringOfBytes(1023),
                                                            "Key", std::string(1022, 'v')},
                                           DefaultValueCase{"1024_bytes_read_as_missing", terminatedStringOfBytes(1024),
                                                            "Key", ""},
                                           DefaultValueCase{"double_word_is_no_text", Value::dword(7), "Key", ""}),
                         qm::testing::RowName{});

struct KeyValueCase {
    const char *name;
    Value value; // stored as "Item" under HKEY_CURRENT_USER\Data
    // Tells an empty value from a failed read, since the text is empty in both cases.
    bool expectedRead;
    std::string expectedText;
};

class GetKeyValueTest : public ::testing::TestWithParam<KeyValueCase> {};

TEST_P(GetKeyValueTest, ReadsTheValueAsText) {
    const KeyValueCase &row = GetParam();
    qm::testing::TempRegistry temp;
    temp.put(Root::CurrentUser, "Data", "Item", row.value);
    // Starts with other text, so the rows that expect a failure also prove that the old content is
    // cleared.
    std::string text = "stale";
    EXPECT_EQ(regtools().GetKeyValue("HKEY_CURRENT_USER", "Data", "Item", text), row.expectedRead);
    EXPECT_EQ(text, row.expectedText);
}

// Raw bytes become pairs of digits with blanks between them, but a last zero byte is dropped first
// as if it ended a string, so {01, 00} reads as "01". Double words lose their leading zeros only:
// 0x00A0000B gives "&hA0000B", and zero still gives one digit. Expandable strings come back with
// %HOME% unexpanded. The limit of 1023 bytes counts the terminating NUL, as it does for default
// values.
INSTANTIATE_TEST_SUITE_P(
    Regtools, GetKeyValueTest,
    ::testing::Values(
        KeyValueCase{"string_with_terminating_nul", Value::string("Columns", true), true, "Columns"},
        KeyValueCase{"string_without_terminating_nul", Value::string("Columns", false), true, "Columns"},
        KeyValueCase{"expandable_string", Value::string("%HOME%\\x", true, ValueType::ExpandString), true, "%HOME%\\x"},
        KeyValueCase{"raw_bytes_as_upper_case_pairs", bytes(ValueType::Binary, {0x0A, 0xFF, 0x10}), true, "0A FF 10"},
        KeyValueCase{"raw_bytes_lose_a_last_zero_as_terminator", bytes(ValueType::Binary, {0x01, 0x00}), true, "01"},
        KeyValueCase{"no_raw_bytes", bytes(ValueType::Binary, {}), true, ""},
        KeyValueCase{"double_word_in_hexadecimal", Value::dword(0x1F), true, "&h1F"},
        KeyValueCase{"double_word_zero", Value::dword(0), true, "&h0"},
        KeyValueCase{"double_word_all_bits", Value::dword(0xFFFFFFFF), true, "&hFFFFFFFF"},
        KeyValueCase{"double_word_inner_zero_bytes", Value::dword(0x00A0000B), true, "&hA0000B"},
        KeyValueCase{"multi_string_is_no_text", bytes(ValueType::MultiString, {'a', 0, 'b', 0, 0}), false, ""},
        KeyValueCase{"quad_word_is_no_text", bytes(ValueType::QWord, {1, 0, 0, 0, 0, 0, 0, 0}), false, ""},
        KeyValueCase{"1023_bytes_fit_the_buffer", terminatedStringOfBytes(1023), true, std::string(1022, 'v')},
        KeyValueCase{"1024_bytes_read_as_missing", terminatedStringOfBytes(1024), false, ""}),
    qm::testing::RowName{});

struct KeyValueLookupCase {
    const char *name;
    std::string root, path, valueName;
    bool expectedRead;
};

class GetKeyValueLookupTest : public ::testing::TestWithParam<KeyValueLookupCase> {};

// One value is stored and each row asks for it with at most one part wrong or in another case, so
// a failure points to that part.
TEST_P(GetKeyValueLookupTest, FindsTheValueByRootPathAndName) {
    const KeyValueLookupCase &row = GetParam();
    qm::testing::TempRegistry temp;
    temp.put(Root::CurrentUser, "Data\\Inner", "Item", Value::string("found"));
    std::string text;
    EXPECT_EQ(regtools().GetKeyValue(row.root, row.path, row.valueName, text), row.expectedRead);
    EXPECT_EQ(text, row.expectedRead ? "found" : "");
}

// Case is ignored in the root name, the path and the value name alike. A root name that does not
// exist gives false, just like a missing key, and does not throw.
INSTANTIATE_TEST_SUITE_P(
    Regtools, GetKeyValueLookupTest,
    ::testing::Values(KeyValueLookupCase{"as_stored", "HKEY_CURRENT_USER", "Data\\Inner", "Item", true},
                      KeyValueLookupCase{"root_name_in_lower_case", "hkey_current_user", "Data\\Inner", "Item", true},
                      KeyValueLookupCase{"names_without_regard_to_case", "HKEY_CURRENT_USER", "data\\INNER", "item",
                                         true},
                      KeyValueLookupCase{"missing_value", "HKEY_CURRENT_USER", "Data\\Inner", "Other", false},
                      KeyValueLookupCase{"missing_key", "HKEY_CURRENT_USER", "Data\\Elsewhere", "Item", false},
                      KeyValueLookupCase{"other_hive", "HKEY_LOCAL_MACHINE", "Data\\Inner", "Item", false},
                      KeyValueLookupCase{"unknown_root_name", "HKEY_SOMEWHERE", "Data\\Inner", "Item", false}),
    qm::testing::RowName{});

// An empty text is not kept as empty: it is stored as one blank and reads back as " ", so a caller
// that writes "" must expect a blank.
TEST(Regtools, UpdateKeyStoresAnEmptyTextAsOneBlankWithoutNul) {
    qm::testing::TempRegistry temp;
    // Neither "New" nor "Parents" exists yet, so this also shows that missing parent keys are
    // created.
    ASSERT_TRUE(regtools().UpdateKey("HKEY_CURRENT_USER", "New\\Parents\\Key", "Empty", ""));
    // Compares the stored value itself, because GetKeyValue returns the same text with or without
    // a NUL.
    EXPECT_EQ(temp.registry().value(Root::CurrentUser, "New\\Parents\\Key", "Empty"), Value::string(" ", false));
    std::string text;
    EXPECT_TRUE(regtools().GetKeyValue("HKEY_CURRENT_USER", "New\\Parents\\Key", "Empty", text));
    EXPECT_EQ(text, " ");
}

struct UpdateRefusalCase {
    const char *name;
    std::string root;
};

class UpdateKeyRefusalTest : public ::testing::TestWithParam<UpdateRefusalCase> {};

// The return value alone would not show a partial write, so the machine hive is also checked for a
// "Settings" key.
TEST_P(UpdateKeyRefusalTest, WritesNothing) {
    qm::testing::TempRegistry temp({.machineReadOnly = true});
    EXPECT_FALSE(regtools().UpdateKey(GetParam().root, "Settings", "Name", "text"));
    EXPECT_FALSE(temp.registry().keyExists(Root::LocalMachine, "Settings"));
}

// Three different grounds for refusal: a hive that may not be written, a name that is no root at
// all, and a root that RootKeyFromName knows but that has no hive here to write to.
INSTANTIATE_TEST_SUITE_P(Regtools, UpdateKeyRefusalTest,
                         ::testing::Values(UpdateRefusalCase{"read_only_hive", "HKEY_LOCAL_MACHINE"},
                                           UpdateRefusalCase{"unknown_root_name", "HKEY_SOMEWHERE"},
                                           UpdateRefusalCase{"root_without_hive", "HKEY_CURRENT_CONFIG"}),
                         qm::testing::RowName{});

// Keys A, B and C are nested under "Gone", with values at the bottom, on a side branch and on
// "Gone" itself, so deletion has to go all the way down and cover branches.
TEST(Regtools, DeleteKeyRemovesThreeNestedLevelsAndNothingBeside) {
    qm::testing::TempRegistry temp;
    temp.put(Root::CurrentUser, "Tree\\Gone\\A\\B\\C", "Leaf", Value::string("x"));
    temp.put(Root::CurrentUser, "Tree\\Gone\\A\\Side", "", Value::string("y"));
    temp.put(Root::CurrentUser, "Tree\\Gone", "Own", Value::string("z"));
    // A sibling with a child of its own, to show that deletion stays within the named key.
    temp.putKey(Root::CurrentUser, "Tree\\Kept\\Child");
    // Leaving out the value name deletes the whole key, as an empty name does in the table of
    // DeleteCase rows.
    EXPECT_TRUE(regtools().DeleteKey("HKEY_CURRENT_USER", "Tree\\Gone"));
    EXPECT_FALSE(temp.registry().keyExists(Root::CurrentUser, "Tree\\Gone"));
    EXPECT_EQ(regtools().EnumRegistryKeys(Root::CurrentUser, "Tree"), (std::vector<std::string>{"", "Kept"}));
    EXPECT_TRUE(temp.registry().keyExists(Root::CurrentUser, "Tree\\Kept\\Child"));
}

struct DeleteCase {
    const char *name;
    // An empty valueName asks for the whole key to be deleted, any other for that one value.
    std::string root, path, valueName;
    bool expectedDeleted;
    // The state expected afterwards. These are also false where the key never existed, as in the
    // rows for "Nowhere".
    bool keyRemains, valueRemains, otherValueRemains;
};

class DeleteKeyTest : public ::testing::TestWithParam<DeleteCase> {};

// HKEY_LOCAL_MACHINE\Machine and HKEY_CURRENT_USER\User each hold the values Name and Other.
TEST_P(DeleteKeyTest, DeletesWhatItNames) {
    const DeleteCase &row = GetParam();
    // Starts writable, because the machine hive must receive its values before it is made
    // read-only.
    qm::testing::TempRegistry writable;
    for (const auto &[root, path] : {std::pair{Root::LocalMachine, "Machine"}, std::pair{Root::CurrentUser, "User"}}) {
        writable.put(root, path, "Name", Value::string("n"));
        writable.put(root, path, "Other", Value::string("o"));
    }
    // The same files again, with the machine hive now read-only.
    qm::registry::RegistryLocation location = writable.registry().location();
    location.machineReadOnly = true;
    // From here on regtools() works on this instance. A value put into the machine hive after this
    // line would be refused.
    qm::registry::Registry::setInstance(std::make_unique<qm::registry::Registry>(location));

    EXPECT_EQ(regtools().DeleteKey(row.root, row.path, row.valueName), row.expectedDeleted);
    // Dereferenced without a check, so each row of the table must use a root name that
    // RootKeyFromName knows.
    const Root root = *Regtools::RootKeyFromName(row.root);
    const auto &registry = writable.registry();
    // The registry is checked as well as the return value, so a refused deletion must also have
    // left both values in place.
    EXPECT_EQ(registry.keyExists(root, row.path), row.keyRemains);
    EXPECT_EQ(registry.value(root, row.path, "Name").has_value(), row.valueRemains);
    EXPECT_EQ(registry.value(root, row.path, "Other").has_value(), row.otherValueRemains);
}

// Deleting a value keeps its key and the other value. Naming something that is not there returns
// false and changes nothing, and so does deleting from the read-only hive, whether a value or the
// whole key is asked for.
INSTANTIATE_TEST_SUITE_P(
    Regtools, DeleteKeyTest,
    ::testing::Values(
        DeleteCase{"named_value_only", "HKEY_CURRENT_USER", "User", "Name", true, true, false, true},
        DeleteCase{"missing_value", "HKEY_CURRENT_USER", "User", "Absent", false, true, true, true},
        DeleteCase{"missing_key_with_value_name", "HKEY_CURRENT_USER", "Nowhere", "Name", false, false, false, false},
        DeleteCase{"key_with_its_values", "HKEY_CURRENT_USER", "User", "", true, false, false, false},
        DeleteCase{"missing_key", "HKEY_CURRENT_USER", "Nowhere", "", false, false, false, false},
        DeleteCase{"value_of_read_only_hive", "HKEY_LOCAL_MACHINE", "Machine", "Name", false, true, true, true},
        DeleteCase{"key_of_read_only_hive", "HKEY_LOCAL_MACHINE", "Machine", "", false, true, true, true}),
    qm::testing::RowName{});

struct RootNameCase {
    const char *name;
    std::string text;
    // Holds no value when the text is not accepted as a root name.
    std::optional<Root> expected;
};

class RootKeyFromNameTest : public ::testing::TestWithParam<RootNameCase> {};

// RootKeyFromName is static and only maps text to a root, so no TempRegistry is set up.
TEST_P(RootKeyFromNameTest, NamesThePredefinedRoots) {
    EXPECT_EQ(Regtools::RootKeyFromName(GetParam().text), GetParam().expected);
}

// The whole text has to match, with case ignored. The short form "HKLM" is not accepted, and
// neither is a root followed by a path, so callers must split off the path first.
INSTANTIATE_TEST_SUITE_P(
    Regtools, RootKeyFromNameTest,
    ::testing::Values(RootNameCase{"classes_root", "HKEY_CLASSES_ROOT", Root::ClassesRoot},
                      RootNameCase{"current_config", "HKEY_CURRENT_CONFIG", Root::CurrentConfig},
                      RootNameCase{"current_user_lower_case", "hkey_current_user", Root::CurrentUser},
                      RootNameCase{"dyn_data", "HKEY_DYN_DATA", Root::DynData},
                      RootNameCase{"local_machine_mixed_case", "Hkey_Local_Machine", Root::LocalMachine},
                      RootNameCase{"performance_data", "HKEY_PERFORMANCE_DATA", Root::PerformanceData},
                      RootNameCase{"users", "HKEY_USERS", Root::Users},
                      RootNameCase{"abbreviation", "HKLM", std::nullopt}, RootNameCase{"empty", "", std::nullopt},
                      RootNameCase{"with_a_path", "HKEY_CURRENT_USER\\Software", std::nullopt}),
    qm::testing::RowName{});

} // namespace
