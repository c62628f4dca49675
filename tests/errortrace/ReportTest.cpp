// The report text and title that ShowError composes: ten lines ended by CR LF, labels of 16
// characters.

#include "Report.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

namespace qm::morvida {
namespace {

// `facts` is filled by position: number, description, application name, three version numbers,
// component, member, stage, then date and time. Text and title are kept apart because the title
// repeats only the name and version.
struct ReportRow {
    const char *name;
    ReportFacts facts;
    const char *text;
    const char *title;
};

void PrintTo(const ReportRow &row, std::ostream *out) { *out << row.name; }

class ReportComposition : public ::testing::TestWithParam<ReportRow> {};

// Both functions get the same facts, so the version in the title and the one in the text are
// checked against a single source. The date is a ready-made string among the facts, which makes
// the whole text comparable without a clock.
TEST_P(ReportComposition, GivesTenLabelledLinesAndTheTitle) {
    EXPECT_EQ(reportText(GetParam().facts), GetParam().text);
    EXPECT_EQ(reportTitle(GetParam().facts), GetParam().title);
}

// The first row turns 0, 1, 7 into "0.1.7", so a leading zero part is kept. The second gives 12,
// 0, 0 as "12.0.0", keeps the label of an empty stage with its trailing blank, prints the negative
// number in decimal, and passes the date "x" through as it stands.
INSTANTIATE_TEST_SUITE_P(Rows, ReportComposition,
                         ::testing::Values(ReportRow{"failure_of_the_program",
                                                     {13, "Type mismatch", "Quillmark", 0, 1, 7, "clsPrint",
                                                      "ProcessObjects", "Loading keywords", "18/12/2024 11:32:05"},
                                                     "Error Number  : 13\r\n"
                                                     "Description   : Type mismatch\r\n"
                                                     "\r\n"
                                                     "Application   : Quillmark\r\n"
                                                     "Version       : 0.1.7\r\n"
                                                     "Component     : clsPrint\r\n"
                                                     "Member        : ProcessObjects\r\n"
                                                     "Stage         : Loading keywords\r\n"
                                                     "Date and time : 18/12/2024 11:32:05\r\n"
                                                     "\r\n",
                                                     "Quillmark version 0.1.7"},
                                           ReportRow{"failure_code_of_a_component_without_stage",
                                                     {-2147024809, "The parameter is incorrect.", "qm", 12, 0, 0,
                                                      "frmMain", "Form_Load", "", "x"},
                                                     "Error Number  : -2147024809\r\n"
                                                     "Description   : The parameter is incorrect.\r\n"
                                                     "\r\n"
                                                     "Application   : qm\r\n"
                                                     "Version       : 12.0.0\r\n"
                                                     "Component     : frmMain\r\n"
                                                     "Member        : Form_Load\r\n"
                                                     "Stage         : \r\n"
                                                     "Date and time : x\r\n"
                                                     "\r\n",
                                                     "qm version 12.0.0"}),
                         [](const ::testing::TestParamInfo<ReportRow> &row) { return std::string(row.param.name); });

TEST(ReportComposition, DateAndTimeIsTheShortDateThenTheLongTimeWithoutZone) {
    // A time such as 11:32:05 has two colons, while one without seconds has one. Counting them
    // leaves the order of the date parts and the digits open, since the clock decides those.
    const std::string now = generalDateNow();
    // The long time carries seconds; the general date format names no time zone.
    EXPECT_EQ(std::count(now.begin(), now.end(), ':'), 2) << now;
    // Asks for the abbreviation in use at this moment, so the check follows the zone of the
    // machine and its summer time.
    const std::string zone = QDateTime::currentDateTime().timeZoneAbbreviation().toStdString();
    EXPECT_EQ(now.find(zone), std::string::npos) << now << " names " << zone;
}

} // namespace
} // namespace qm::morvida
