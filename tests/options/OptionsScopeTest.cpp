// OptionsScope and the tests' FreshOptions: the options a scope is given are the ones in force
// while it lives, the options around it come back unchanged after it, and two fresh loads share
// no font or header code, so that what one test changes in them never reaches the next.

#include "options/OptionModel.h"

#include "FreshOptions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using qm::options::clsFont;
using qm::options::clsOptions;
using qm::options::Options;
using qm::options::OptionsScope;

TEST(OptionsScope, PutsItsOptionsInForceAndTheOnesAroundItBack) {
    clsOptions outerOptions;
    outerOptions.Columns = 3;
    outerOptions.Fonts.Add("Keyword Text", std::make_shared<clsFont>(clsFont{"Courier New", 10, 255}));
    const OptionsScope outer(outerOptions);
    {
        clsOptions innerOptions;
        innerOptions.Columns = 2;
        const OptionsScope inner(innerOptions);
        EXPECT_EQ(Options().Columns, 2);
        EXPECT_TRUE(Options().Fonts.empty());
        {
            const OptionsScope innermost;
            EXPECT_EQ(Options().Columns, 0);
            Options().Columns = 5;
        }
        EXPECT_EQ(Options().Columns, 2);
    }
    EXPECT_EQ(Options().Columns, 3);
    EXPECT_EQ(Options().Fonts.Item("Keyword Text").Name, "Courier New");
}

TEST(OptionsScope, FreshLoadsShareNoFontOrHeaderCode) {
    const clsOptions &loaded = qm::testing::freshlyLoadedOptions();
    const bool loadedBold = loaded.Fonts.Item("Keyword Text").Bold;
    const std::string loadedLeft = loaded.HeaderCodes.Item("Header Codes").Left;
    {
        const qm::testing::FreshOptions changed;
        Options().Fonts.Item("Keyword Text").Bold = !loadedBold;
        Options().HeaderCodes.Item("Header Codes").Left = "{Changed}";
    }
    const qm::testing::FreshOptions fresh;
    EXPECT_EQ(Options().Fonts.Item("Keyword Text").Bold, loadedBold);
    EXPECT_EQ(Options().HeaderCodes.Item("Header Codes").Left, loadedLeft);
}

} // namespace
