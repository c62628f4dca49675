// The keys a document's places are found by: which words of a declaration lead where, and that a
// key stays unique and pasteable.

#include "engine/DocumentTargets.h"

#include "RowName.h"

#include "qm/typelib/TypeLibService.h"

#include <gtest/gtest.h>

namespace qm::engine {
namespace {

const std::string Gallery = QM_SOURCE_DIR "/examples/gallery/gallery.tlb";

// Holds one open component, so keys in these tests start with "QuillmarkGallery-1.0": the
// library's name, a hyphen and the version handed to beginComponent.
class DocumentTargetsOfGallery : public ::testing::Test {
protected:
    void SetUp() override { targets.beginComponent(service.OpenLibraryFile(Gallery), "1.0"); }
    typelib::TypeInfoService service;
    DocumentTargets targets;
};

struct LinkRow {
    std::string name;
    std::string word;
    QString key; // "" for a word that leads nowhere
};

// GoogleTest finds this function through the row's namespace and uses it when it prints a
// parameter, so a failing row shows its name.
void PrintTo(const LinkRow &row, std::ostream *out) { *out << row.name; }

class DeclarationLinks : public DocumentTargetsOfGallery, public ::testing::WithParamInterface<LinkRow> {};

TEST_P(DeclarationLinks, AWordLeadsToTheSectionOfTheTypeItNames) {
    EXPECT_EQ(targets.linkFor(GetParam().word), GetParam().key);
}

// A default interface is not documented on its own, so IPictures leads to the class Pictures.
// Words that have no section, or differ in case, give an empty key.
INSTANTIATE_TEST_SUITE_P(
    Words, DeclarationLinks,
    ::testing::Values(LinkRow{"enumeration", "GallerySortOrder",
                              QStringLiteral("QuillmarkGallery-1.0/enums/GallerySortOrder")},
                      LinkRow{"record", "Dimensions", QStringLiteral("QuillmarkGallery-1.0/types/Dimensions")},
                      LinkRow{"class", "Album", QStringLiteral("QuillmarkGallery-1.0/classes/Album")},
                      LinkRow{"default interface leads to its class", "IPictures",
                              QStringLiteral("QuillmarkGallery-1.0/classes/Pictures")},
                      LinkRow{"event interface leads nowhere", "GalleryEvents", QString()},
                      LinkRow{"case matters as in the library", "album", QString()},
                      LinkRow{"a keyword leads nowhere", "Long", QString()}),
    qm::tests::RowName{});

// Asking for a key also records it: the first request gets the plain key, and the same request
// again gets "~2", so two places never share one.
TEST_F(DocumentTargetsOfGallery, AMemberNameATypeHasTwiceGetsANumberedKey) {
    const QString first = targets.memberKey(ChapterSection::Classes, "Gallery", "Open");
    const QString second = targets.memberKey(ChapterSection::Classes, "Gallery", "Open");
    EXPECT_EQ(first, QStringLiteral("QuillmarkGallery-1.0/classes/Gallery/Open"));
    EXPECT_EQ(second, QStringLiteral("QuillmarkGallery-1.0/classes/Gallery/Open~2"));
}

TEST_F(DocumentTargetsOfGallery, TheSameLibraryTwiceGetsTwoComponents) {
    const QString first = targets.componentKey();
    // A second service opens the library afresh, while `targets` stays the same object and
    // remembers the component name already taken.
    typelib::TypeInfoService again;
    targets.beginComponent(again.OpenLibraryFile(Gallery), "1.0");
    EXPECT_EQ(first, QStringLiteral("QuillmarkGallery-1.0"));
    EXPECT_EQ(targets.componentKey(), QStringLiteral("QuillmarkGallery-1.0~2"));
    // Links follow the component begun last, so the same word now leads into the second chapter.
    EXPECT_EQ(targets.linkFor("Album"), QStringLiteral("QuillmarkGallery-1.0~2/classes/Album"));
}

// The blank, "#" and "?" each become an underscore within their own part, while the slashes
// between parts remain: "a#b?c" gives "a_b_c".
TEST_F(DocumentTargetsOfGallery, APartAnAddressWouldEscapeIsMadeSafe) {
    EXPECT_EQ(targets.memberKey(ChapterSection::Enums, "Odd Type", "a#b?c"),
              QStringLiteral("QuillmarkGallery-1.0/enums/Odd_Type/a_b_c"));
}

} // namespace
} // namespace qm::engine
