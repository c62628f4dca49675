// The label's saved properties: defaults, names and order, a host's bag read back, and what the
// host is told when a property is set.

#include "LinkLabelFixture.h"

#include "qm/Failure.h"
#include "qm/linklabel/PennacorMembers.h"
#include "qm/linklabel/PropertyBag.h"

#include <functional>

namespace linklabel_test {
namespace {

using qm::linklabel::MemoryPropertyBag;
using qm::linklabel::OleColor;
namespace olecolor = qm::linklabel::olecolor;

// The fill matters: a QPixmap of a given size starts with undefined pixels, and sameValue compares
// pixels, so two calls must give equal images.
QPixmap greenPicture() {
    QPixmap picture(24, 16);
    picture.fill(Qt::darkGreen);
    return picture;
}

// Properties compare by value; pictures by their pixels, where an empty value is no picture.
bool sameValue(const QVariant &a, const QVariant &b) {
    // An invalid QVariant counts as a picture here, because a label without one may hand back
    // either an invalid value or a null QPixmap.
    const auto isPicture = [](const QVariant &v) { return !v.isValid() || v.metaType().id() == QMetaType::QPixmap; };
    // Pictures go through QImage since QPixmap offers no comparison of its own. An invalid value
    // converts to a null pixmap, so two absent pictures are equal and an absent one differs from
    // the 24 by 16 green one. If just one side can be a picture, the plain comparison below
    // decides.
    if (isPicture(a) && isPicture(b)) return a.value<QPixmap>().toImage() == b.value<QPixmap>().toImage();
    return a == b;
}

// ---------------------------------------------------------------------------------------------
// Defaults of a new instance

struct DefaultRow {
    std::string name;
    const char *property;
    // An invalid QVariant here means that no picture is expected; sameValue gives it that meaning.
    QVariant expected;
};

class Defaults : public LinkLabelTable<DefaultRow> {};

TEST_P(Defaults, AreThoseOfANewInstance) {
    const DefaultRow &row = GetParam();
    // The value is read by its Qt property name, as a host would do it. A name the label does not
    // have gives an invalid QVariant, which fails the rows that expect a valid value.
    EXPECT_TRUE(sameValue(label->property(row.property), row.expected))
        << label->property(row.property).toString().toStdString();
}

// OLE colours keep red in the low byte and blue in the third, so 0xFF0000 is pure blue, not red.
// The enum rows use fromValue to keep the enum's own type in the variant.
INSTANTIATE_TEST_SUITE_P(
    Rows, Defaults,
    ::testing::Values(DefaultRow{"Caption is the instance name", "Caption", QStringLiteral("lblHome")},
                      DefaultRow{"BackStyle is opaque", "BackStyle", QVariant::fromValue(Pennacor::BackStyles::Opaque)},
                      DefaultRow{"Enabled", "Enabled", true},
                      DefaultRow{"BackColor is the button face", "BackColor", olecolor::ButtonFace},
                      DefaultRow{"ForeColor is the button text", "ForeColor", olecolor::ButtonText},
                      DefaultRow{"Hover mode is on", "Hover", true},
                      DefaultRow{"LinkColor is blue", "LinkColor", OleColor{0xFF0000}},
                      DefaultRow{"Style is the caption", "Style", QVariant::fromValue(Pennacor::Styles::Standard)},
                      DefaultRow{"no Picture", "Picture", QVariant()}, DefaultRow{"no URL", "URL", QString()}),
    RowName{});

TEST_F(LinkLabelTest, FontIsTheHostsAndFollowsIt) {
    // The label already exists and has had no font set on it, so equality shows that an unset font
    // follows later changes of the host and is not fixed at creation.
    host->setFont(QFont(QStringLiteral("Liberation Serif"), 15));
    EXPECT_EQ(label->font(), host->font());
}

// ---------------------------------------------------------------------------------------------
// One property changed at a time: the host hears of it by its saved name, a bag receives that
// property alone (every other one equals its default), and a new label reads it back.

struct ChangeRow {
    // It names the test case and is also the expected value in the notification and the bag, so
    // its spelling and case must match exactly.
    std::string name; // the saved name
    // It must move one property away from its default in one step. A second property touched would
    // add a name to the lists the tests compare, and a value equal to the default would leave the
    // bag empty.
    std::function<void(Pennacor &)> change;
};

class OneChange : public LinkLabelTable<ChangeRow> {};

TEST_P(OneChange, TellsTheHostItsName) {
    std::vector<std::string> notified;
    QObject::connect(label, &Pennacor::propertyChanged,
                     [&](const QString &name) { notified.push_back(name.toStdString()); });
    GetParam().change(*label);
    // The whole list is compared, so a missing, repeated or additional notification fails as well
    // as a wrong name.
    EXPECT_EQ(notified, std::vector<std::string>{GetParam().name});
}

TEST_P(OneChange, IsTheOnlyPropertyWritten) {
    GetParam().change(*label);
    MemoryPropertyBag bag;
    label->writeProperties(bag);
    EXPECT_EQ(bag.names(), QStringList{QString::fromStdString(GetParam().name)});
}

TEST_P(OneChange, ReadsBackIntoANewLabel) {
    GetParam().change(*label);
    MemoryPropertyBag bag;
    label->writeProperties(bag);
    // The new label gets the same instance name and the same host because the defaults of Caption
    // and Font come from them. With another name, each row that leaves Caption alone would differ
    // after loading. Being a local, it is destroyed before the host and takes itself off the
    // host's list of children.
    Pennacor loaded(QStringLiteral("lblHome"), host.get());
    loaded.readProperties(bag);
    for (const qm::linklabel::Member &member : qm::linklabel::pennacorMembers) {
        // Methods have no value to compare. Read-only properties stay in the loop, so they must
        // agree on both labels too.
        if (member.kind == qm::linklabel::MemberKind::Method) continue;
        const std::string name(member.name);
        EXPECT_TRUE(sameValue(loaded.property(name.c_str()), label->property(name.c_str()))) << name;
    }
}

// One row for each saved property, each with a value unlike its default: LinkColor, for example,
// goes from 0xFF0000 to 0x800080. A property added to the saved set needs a row here to be covered
// by the three tests.
INSTANTIATE_TEST_SUITE_P(
    Rows, OneChange,
    ::testing::Values(ChangeRow{"Caption", [](Pennacor &l) { l.setCaption(QStringLiteral("Quillmark home page")); }},
                      ChangeRow{"Font", [](Pennacor &l) { l.setFont(QFont(QStringLiteral("Liberation Serif"), 20)); }},
                      ChangeRow{"BackStyle", [](Pennacor &l) { l.setBackStyle(Pennacor::BackStyles::Transparent); }},
                      ChangeRow{"Enabled", [](Pennacor &l) { l.setEnabled(false); }},
                      ChangeRow{"BackColor", [](Pennacor &l) { l.setBackColor(0x00FFFFU); }},
                      ChangeRow{"ForeColor", [](Pennacor &l) { l.setForeColor(0x123456U); }},
                      ChangeRow{"Hover", [](Pennacor &l) { l.setHover(false); }},
                      ChangeRow{"LinkColor", [](Pennacor &l) { l.setLinkColor(0x800080U); }},
                      ChangeRow{"Style", [](Pennacor &l) { l.setDisplayStyle(Pennacor::Styles::Graphical); }},
                      ChangeRow{"Picture", [](Pennacor &l) { l.setPicture(greenPicture()); }},
                      ChangeRow{"URL", [](Pennacor &l) { l.setUrl(QStringLiteral("mailto:help@example.org")); }}),
    RowName{});

// ---------------------------------------------------------------------------------------------

TEST_F(LinkLabelTest, NewInstanceWritesNothing) {
    MemoryPropertyBag bag;
    label->writeProperties(bag);
    EXPECT_TRUE(bag.names().isEmpty()) << bag.names().join(u',').toStdString();
}

TEST_F(LinkLabelTest, EveryChangedPropertyIsWrittenInTheSavedOrder) {
    // The setters run in exactly the reverse of the saved order, URL first and Caption last. Names
    // written in the order of change would therefore come out backwards and fail the comparison.
    label->setUrl(QStringLiteral("https://quillmark.example.org/"));
    label->setPicture(greenPicture());
    label->setDisplayStyle(Pennacor::Styles::Graphical);
    label->setLinkColor(0x800080U);
    label->setHover(false);
    label->setForeColor(0x123456U);
    label->setBackColor(0x00FFFFU);
    label->setEnabled(false);
    label->setBackStyle(Pennacor::BackStyles::Transparent);
    label->setFont(QFont(QStringLiteral("Liberation Serif"), 20));
    label->setCaption(QStringLiteral("Home"));
    MemoryPropertyBag bag;
    label->writeProperties(bag);
    EXPECT_EQ(bag.names(), (QStringList{"Caption", "Font", "BackStyle", "Enabled", "BackColor", "ForeColor", "Hover",
                                        "LinkColor", "Style", "Picture", "URL"}));
}

TEST_F(LinkLabelTest, ReadingAnEmptyBagGivesTheDefaultsOfTheHost) {
    // The host's font is changed as well, so that the label has to return to the host's present
    // font and not to the one it had when it was created.
    host->setFont(QFont(QStringLiteral("Liberation Serif"), 15));
    label->setCaption(QStringLiteral("changed"));
    label->setUrl(QStringLiteral("https://quillmark.example.org/"));
    label->setFont(QFont(QStringLiteral("Liberation Mono"), 9));
    // A property absent from the bag is reset to its default, not left as it was: the caption goes
    // from "changed" back to "lblHome".
    label->readProperties(MemoryPropertyBag());
    EXPECT_EQ(label->caption(), QStringLiteral("lblHome"));
    EXPECT_EQ(label->url(), QString());
    EXPECT_EQ(label->font(), host->font());
    MemoryPropertyBag bag;
    // Equal fonts alone would not show whether the label follows the host or holds a copy set on
    // itself. Writing nothing shows that the font counts as unset again.
    label->writeProperties(bag);
    EXPECT_TRUE(bag.names().isEmpty()) << bag.names().join(u',').toStdString();
}

TEST_F(LinkLabelTest, SavedNamesAreReadWithoutRegardToCase) {
    MemoryPropertyBag bag;
    bag.setValue(QStringLiteral("CAPTION"), QStringLiteral("Mail us"));
    bag.setValue(QStringLiteral("url"), QStringLiteral("mailto:help@example.org"));
    // False is the opposite of Hover's default, so a name that was not matched would leave Hover
    // on and be noticed.
    bag.setValue(QStringLiteral("hOVER"), false);
    label->readProperties(bag);
    EXPECT_EQ(label->caption(), QStringLiteral("Mail us"));
    EXPECT_EQ(label->url(), QStringLiteral("mailto:help@example.org"));
    EXPECT_FALSE(label->isHover());
}

TEST_F(LinkLabelTest, ReadingRaisesNoChangeNotifications) {
    MemoryPropertyBag bag;
    bag.setValue(QStringLiteral("Caption"), QStringLiteral("Mail us"));
    bag.setValue(QStringLiteral("Font"), QFont(QStringLiteral("Liberation Serif"), 20));
    // The three saved values all differ from the label's current ones, so silence cannot be
    // explained by nothing having changed.
    bag.setValue(QStringLiteral("Enabled"), false);
    std::vector<QString> notified;
    QObject::connect(label, &Pennacor::propertyChanged, [&](const QString &name) { notified.push_back(name); });
    label->readProperties(bag);
    EXPECT_TRUE(notified.empty());
}

struct IllegalSavedRow {
    std::string name;
    // The name the value is saved under; the expected error source is the class name, a dot and
    // this name.
    const char *property;
    int value;
    std::string source;
};

class IllegalSavedValue : public LinkLabelTable<IllegalSavedRow> {};

TEST_P(IllegalSavedValue, Raises380AndLoadsNothing) {
    const IllegalSavedRow &row = GetParam();
    MemoryPropertyBag bag;
    // A legal URL shares the bag with the illegal value. It is the witness for the last check: the
    // failed load must not let it reach the label.
    bag.setValue(QStringLiteral("URL"), QStringLiteral("https://quillmark.example.org/"));
    bag.setValue(QString::fromLatin1(row.property), row.value);
    try {
        label->readProperties(bag);
        // ADD_FAILURE records the failure and goes on, so the URL is still checked when nothing
        // was raised. An exception of another type leaves the test and fails it.
        ADD_FAILURE() << "no error raised";
    } catch (const qm::Failure &failure) {
        EXPECT_EQ(failure.number(), 380);
        EXPECT_EQ(failure.source(), row.source);
    }
    EXPECT_EQ(label->url(), QString());
}

INSTANTIATE_TEST_SUITE_P(Rows, IllegalSavedValue,
                         ::testing::Values(IllegalSavedRow{"Style 3", "Style", 3, "Pennacor.Style"},
                                           IllegalSavedRow{"BackStyle 7", "BackStyle", 7, "Pennacor.BackStyle"}),
                         RowName{});

} // namespace
} // namespace linklabel_test
