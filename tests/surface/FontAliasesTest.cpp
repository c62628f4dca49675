// The Windows font names of Quillmark's documents resolve through our fontconfig aliases to the
// metric-compatible free fonts, as Qt sees them.
#include <qm/surface/FontAliases.h>

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QString>

#include <ostream>
#include <string>

namespace {

// Qt caches the fonts it has resolved, and the tests share one application with the other
// surface tests, so the aliases go in at start-up, before any test can resolve a font.
const bool aliasesInstalledAtStartUp = qm::surface::installFontAliases().hasValue();

struct Alias {
    const char *windowsName;
    const char *family;
};

void PrintTo(const Alias &alias, std::ostream *out) { *out << alias.windowsName << " -> " << alias.family; }

class FontAliasesTest : public ::testing::TestWithParam<Alias> {};

std::string testName(const ::testing::TestParamInfo<Alias> &param) {
    std::string name;
    for (const char *c = param.param.windowsName; *c; ++c)
        if (*c != ' ') name += *c;
    return name;
}

TEST(FontAliases, LoadFromTheDataFolder) {
    EXPECT_TRUE(aliasesInstalledAtStartUp);
    const auto installed = qm::surface::installFontAliases();
    EXPECT_TRUE(installed) << installed.error().message;
    EXPECT_TRUE(qm::surface::fontAliasesFile().endsWith(QStringLiteral("/fonts/quillmark-fonts.conf")));
}

TEST_P(FontAliasesTest, WindowsNameResolvesToTheFreeFont) {
    ASSERT_NE(QGuiApplication::instance(), nullptr);
    const Alias alias = GetParam();
    const QFont font(QString::fromUtf8(alias.windowsName));
    EXPECT_EQ(QFontInfo(font).family().toStdString(), alias.family) << alias.windowsName;
}

INSTANTIATE_TEST_SUITE_P(WindowsNames, FontAliasesTest,
                         ::testing::Values(Alias{"Times New Roman", "Liberation Serif"},
                                           Alias{"Courier New", "Liberation Mono"}, Alias{"Arial", "Liberation Sans"},
                                           Alias{"Microsoft Sans Serif", "Liberation Sans"},
                                           Alias{"MS Sans Serif", "Liberation Sans"}, Alias{"Tahoma", "DejaVu Sans"},
                                           Alias{"Verdana", "DejaVu Sans"}, Alias{"Comic Sans MS", "Comic Neue"}),
                         testName);

} // namespace
