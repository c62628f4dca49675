/*
 * Checks the in-memory tree of keys and values by itself, with no hive files involved. Keys are
 * reached by backslash-separated paths, and names match without regard to ASCII case but keep the
 * spelling they were first given. Subkeys come back sorted, whereas values stay in the order they
 * were first set. The remaining tests cover splitting paths, deep copies and reading a value's
 * bytes as text.
 */
#include "RegistryTestSupport.h"

#include "qm/registry/RegistryTree.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace qm::registry {
namespace {

using test::RowName;

TEST(RegistryTree, SubkeysEnumerateInRegistryOrder) {
    Key key;
    // A_B and AAB tell the two ways of folding apart: the underscore is 0x5F, above A at 0x41 but
    // below a at 0x61, so folding to lower case would put A_B first.
    for (const char *name : {"HELPDIR", "win32", "FLAGS", "0", "A_B", "AAB", "409"}) key.create(name);
    // Names fold to upper case, as the registry sorts them: "_" comes after the letters.
    EXPECT_EQ(key.subkeyNames(), (std::vector<std::string>{"0", "409", "AAB", "A_B", "FLAGS", "HELPDIR", "win32"}));
}

struct NameCase {
    const char *name;
    const char *created;
    const char *lookedUp;
};

void PrintTo(const NameCase &row, std::ostream *os) { *os << row.name; }

class NamesWithoutCase : public testing::TestWithParam<NameCase> {};

TEST_P(NamesWithoutCase, FindKeysAndValuesAndKeepTheFirstSpelling) {
    Key root;
    // create builds the missing parent as well and returns the last key, so the value goes onto
    // the inner key.
    root.create(std::string("Classes\\") + GetParam().created).setValue(GetParam().created, Value::string("first"));

    Key *key = root.find(std::string("classes\\") + GetParam().lookedUp);
    ASSERT_NE(key, nullptr);
    // Setting the value under the other spelling must overwrite the existing one, not add a
    // second.
    key->setValue(GetParam().lookedUp, Value::string("second"));
    // Creating a key that exists under another spelling must leave it as it is; the checks below
    // still expect one subkey, the first spelling and the value.
    root.create(std::string("CLASSES\\") + GetParam().lookedUp);

    EXPECT_EQ(root.find("Classes")->subkeyNames(), std::vector<std::string>{GetParam().created});
    ASSERT_EQ(key->values().size(), 1u);
    EXPECT_EQ(key->values()[0].first, GetParam().created);
    EXPECT_EQ(key->value(GetParam().created)->text(), "second");
    // Removal comes last, and the value before its key, because key points at the subkey that the
    // next line removes.
    EXPECT_TRUE(key->removeValue(GetParam().lookedUp));
    EXPECT_TRUE(root.find("Classes")->removeSubkey(GetParam().lookedUp));
    EXPECT_TRUE(root.find("Classes")->empty());
}

INSTANTIATE_TEST_SUITE_P(RegistryTree, NamesWithoutCase,
                         testing::Values(NameCase{"upper and lower", "InprocServer32", "INPROCSERVER32"},
                                         NameCase{"digits and letters", "win32", "WIN32"},
                                         NameCase{"braces of a class identifier", "{0bE35203-8f91}",
                                                  "{0BE35203-8F91}"}),
                         RowName{});

TEST(RegistryTree, NonAsciiLettersKeepTheirCase) {
    Key key;
    key.create("Caf\xC3\xA9");
    // Only ASCII letters fold, so CAF finds Caf, and the UTF-8 bytes C3 A9 have to match exactly.
    EXPECT_EQ(key.find("CAF\xC3\xA9")->name(), "Caf\xC3\xA9");
    EXPECT_EQ(key.find("Caf\xC3\x89"), nullptr); // É is not é to the registry's ASCII folding
}

TEST(RegistryTree, ValuesKeepTheOrderTheyWereFirstSet) {
    Key key;
    key.setValue("Zeta", Value::dword(1));
    key.setValue("", Value::string("default"));
    key.setValue("Alpha", Value::dword(2));
    // Changes the data of the first entry in place: it stays at index 0, keeps the name Zeta and
    // now holds 3, so there are three values and not four.
    key.setValue("zeta", Value::dword(3));
    ASSERT_EQ(key.values().size(), 3u);
    EXPECT_EQ(key.values()[0], (std::pair<std::string, Value>{"Zeta", Value::dword(3)}));
    EXPECT_EQ(key.values()[1].first, "");
    EXPECT_EQ(key.values()[2].first, "Alpha");
}

struct PathCase {
    const char *name;
    const char *path;
    std::vector<std::string> names;
};

void PrintTo(const PathCase &row, std::ostream *os) { *os << row.name; }

class KeyPaths : public testing::TestWithParam<PathCase> {};

TEST_P(KeyPaths, SplitIntoNames) { EXPECT_EQ(splitKeyPath(GetParam().path), GetParam().names); }

INSTANTIATE_TEST_SUITE_P(RegistryTree, KeyPaths,
                         testing::Values(PathCase{"empty", "", {}}, PathCase{"one name", "CLSID", {"CLSID"}},
                                         PathCase{"repeated and edge separators", "\\A\\B\\\\C\\", {"A", "B", "C"}},
                                         PathCase{"blanks are part of names", " A \\B", {" A ", "B"}}),
                         RowName{});

TEST(RegistryTree, CloneIsDeepAndEqual) {
    Key key;
    key.create("A\\B").setValue("V", Value::dword(7));
    const auto copy = key.clone();
    // Changes the original after the copy was taken; the copy must still hold 7, which fails if
    // the two share a subkey.
    key.find("A\\B")->setValue("V", Value::dword(8));
    EXPECT_EQ(copy->find("a\\b")->value("v")->data, Value::dword(7).data);
}

struct TextCase {
    const char *name;
    Value value;
    // Holds nullopt for types that have no text, as opposed to an empty string for text without
    // data.
    std::optional<std::string> text;
};

void PrintTo(const TextCase &row, std::ostream *os) { *os << row.name; }

class ValueText : public testing::TestWithParam<TextCase> {};

TEST_P(ValueText, DropsOneTerminatingNul) { EXPECT_EQ(GetParam().value.text(), GetParam().text); }

// The bytes a, 0, 0 lose one NUL and leave two characters, so the expected string is built with an
// explicit length; from a plain literal it would end at the first NUL. The same bytes as a
// multi-string give no text, so the type decides before the data does.
INSTANTIATE_TEST_SUITE_P(
    RegistryTree, ValueText,
    testing::Values(TextCase{"terminated as imported", Value::string("abc"), "abc"},
                    TextCase{"unterminated as the program writes", Value::string("abc", false), "abc"},
                    TextCase{"expandable string", Value::string("%X%", true, ValueType::ExpandString), "%X%"},
                    TextCase{"only the last NUL goes", Value{ValueType::String, {'a', 0, 0}}, std::string("a\0", 2)},
                    TextCase{"empty data", Value{ValueType::String, {}}, ""},
                    TextCase{"double word has no text", Value::dword(1), std::nullopt},
                    TextCase{"multi-string has no text", Value{ValueType::MultiString, {'a', 0, 0}}, std::nullopt}),
    RowName{});

} // namespace
} // namespace qm::registry
