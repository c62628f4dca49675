// The manual's page of comparison rules lists exactly the rules of the classification table, each
// under its identifier, with its name and its class: a rule added, renamed or reclassed in the
// code without its page (or the other way round) fails here.

#include "engine/LibraryComparisonRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string manualPage() {
    std::ifstream in(QM_SOURCE_DIR "/docs/manual/compatibility-rules.html");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RulesManual, ListsEveryRuleOfTheTableWithItsNameAndClass) {
    const std::string page = manualPage();
    ASSERT_FALSE(page.empty());
    const std::regex section(R"re(<section class="rule" id="([^"]+)">\s*<h3>(\S+) ([^<]+)</h3>\s*)re"
                             R"re(<p class="rule-class">([^<]+)</p>)re");
    std::vector<std::string> inManual, inTable;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), section); it != std::sregex_iterator(); ++it) {
        const std::smatch &m = *it;
        EXPECT_EQ(m[1], m[2]) << "the section's id is the rule's";
        inManual.push_back(m[1].str() + " " + m[3].str() + " " + m[4].str());
    }
    for (const qm::compare::RuleInfo &rule : qm::compare::comparisonRules())
        inTable.push_back(std::string(rule.id) + " " + std::string(rule.name) + " " +
                          qm::compare::impactName(rule.impact));
    EXPECT_EQ(inManual, inTable);
}

TEST(RulesManual, IdentifiersAndNamesAreUniqueAndFoundBothWays) {
    for (const qm::compare::RuleInfo &rule : qm::compare::comparisonRules()) {
        EXPECT_EQ(qm::compare::findRule(rule.id), &rule) << rule.id;
        EXPECT_EQ(qm::compare::findRule(rule.name), &rule) << rule.name;
    }
    EXPECT_EQ(qm::compare::findRule("qm-b001"), &qm::compare::ruleInfo(qm::compare::Rule::LibraryIdentifierChanged));
    EXPECT_EQ(qm::compare::findRule("no-such-rule"), nullptr);
}

} // namespace
