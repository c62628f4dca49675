#include "RegistryTestSupport.h"

#include "qm/registry/RegFiles.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qm::registry {
namespace {

using test::bytesOf;
using test::kFixtures;
using test::listing;
using test::readBytes;
using test::RowName;

// The fake prefix's files and the export file of the same keys, written independently, must
// read as the same trees: every Wine form (escapes, str(n), hex(n), continued lines) is checked
// against its plain counterpart.
TEST(WineRegistryFile, ReadsTheSameKeysAsTheExportFile) {
    const auto exported = readBytes(kFixtures / "wine-classes.reg");
    for (const auto &[file, root] :
         {std::pair{"system.reg", "HKEY_LOCAL_MACHINE"}, std::pair{"user.reg", "HKEY_CURRENT_USER"}}) {
        SCOPED_TRACE(file);
        const auto wine = parseWineRegistryFile(readBytes(kFixtures / "wine-prefix" / file));
        ASSERT_TRUE(wine) << wine.error().message;
        const auto plain = parseExportFile(exported, root, OtherRoots::Skipped);
        ASSERT_TRUE(plain) << plain.error().message;
        EXPECT_EQ(listing(*wine), listing(*plain));
    }
}

TEST(WineRegistryFile, KeepsKeysRelativeToItsHive) {
    const auto wine = parseWineRegistryFile(readBytes(kFixtures / "wine-prefix" / "system.reg"));
    ASSERT_TRUE(wine) << wine.error().message;
    EXPECT_EQ(wine->subkeyNames(), std::vector<std::string>{"Software"});
    const Key *sheet = wine->find("Software\\Classes\\CLSID\\{7A3E9D10-5B2C-4F6A-8E47-1C9D0B3A5E02}");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->value("")->text(), "Quillmark Sheet \xF0\x9F\x93\x84");
}

// A look-up reads only the sections under the key it asks for, whatever case Wine wrote them in:
// a neighbour whose name merely begins the same and a broken section elsewhere are passed over;
// the broken one is still reported when the whole file is read.
TEST(WineRegistryFile, ReadsOnlyTheSectionsUnderTheKeyAsked) {
    const std::string file = "WINE REGISTRY Version 2\n\n"
                             "[Software\\\\Classes\\\\Typelib\\\\{A}\\\\1.0] 1797593306\n@=\"Kept\"\n"
                             "[Software\\\\Classes\\\\TypeLibs] 1797593306\n@=\"Neighbour\"\n"
                             "[Software\\\\Classes\\\\CLSID\\\\{B}] 1797593306\n\"Bin\"=hex:01,\\\n  02\nbroken line\n";
    const auto part = parseWineRegistryFile(bytesOf(file), "Software\\Classes\\TypeLib");
    ASSERT_TRUE(part) << part.error().message;
    const Key *classes = part->find("Software\\Classes");
    ASSERT_NE(classes, nullptr);
    EXPECT_EQ(classes->subkeyNames(), std::vector<std::string>{"Typelib"});
    EXPECT_EQ(classes->find("TYPELIB\\{A}\\1.0")->value("")->text(), "Kept");
    EXPECT_FALSE(parseWineRegistryFile(bytesOf(file)));

    // On the fake prefix, the part read alone is the same as that part of the whole.
    const auto bytes = readBytes(kFixtures / "wine-prefix" / "system.reg");
    const auto whole = parseWineRegistryFile(bytes);
    const auto clsid = parseWineRegistryFile(bytes, "Software\\Classes\\CLSID");
    ASSERT_TRUE(whole && clsid);
    EXPECT_EQ(listing(*clsid->find("Software\\Classes\\CLSID")), listing(*whole->find("Software\\Classes\\CLSID")));
}

struct WineString {
    const char *name;
    const char *written; // between the quotes, as Wine writes it
    std::string text;
};

void PrintTo(const WineString &row, std::ostream *os) { *os << row.name; }

class WineStrings : public testing::TestWithParam<WineString> {};

TEST_P(WineStrings, DecodeTheirEscapes) {
    // The row's text goes between the quotes unchanged, so its backslashes reach the parser as
    // written.
    const std::string file =
        "WINE REGISTRY Version 2\n\n[K] 1797593306\n\"V\"=\"" + std::string(GetParam().written) + "\"\n";
    const auto wine = parseWineRegistryFile(bytesOf(file));
    ASSERT_TRUE(wine) << wine.error().message;
    EXPECT_EQ(wine->find("K")->value("V")->text(), GetParam().text);
}

// An x escape takes at most four hex digits, so \x00411 is 0041, the letter A, and then a plain 1.
// The pair d83d dcc4 joins to U+1F4C4, four bytes in UTF-8, while d83d alone becomes U+FFFD. The
// octal row gives its length, 3, because the NUL between A and x would otherwise end the text.
INSTANTIATE_TEST_SUITE_P(WineRegistryFile, WineStrings,
                         testing::Values(WineString{"four hex digits", "caf\\x00e9", "caf\xC3\xA9"},
                                         WineString{"two hex digits before a non-digit", "\\xe9t\\xe9",
                                                    "\xC3\xA9t\xC3\xA9"},
                                         WineString{"at most four hex digits", "\\x00411", "A1"},
                                         WineString{"surrogate pair", "\\xd83d\\xdcc4!", "\xF0\x9F\x93\x84!"},
                                         WineString{"octal", "\\101\\0x", std::string("A\0x", 3)},
                                         WineString{"c escapes", "a\\tb\\nc\\r\\\\\\\"", "a\tb\nc\r\\\""},
                                         WineString{"lone surrogate", "\\xd83d.", "\xEF\xBF\xBD."},
                                         WineString{"utf8 written as it is", "caf\xC3\xA9", "caf\xC3\xA9"}),
                         RowName{});

} // namespace
} // namespace qm::registry
