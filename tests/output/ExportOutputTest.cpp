// What a run does for an export: the RTF page header made from the header text, the extension of
// each format, the surface's export settings, a PDF conversion that fails, and the file that
// viewing an export opens.

#include "output/ExportOutput.h"

#include "FreshOptions.h"
#include "TestRunState.h"
#include "common/UserMessage.h"
#include "options/OptionModel.h"
#include "output/RunState.h"

#include "qm/shell/Shell.h"
#include "qm/surface/Surface.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using qm::options::Options;

// The name becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
struct HeaderRow {
    const char *name;
    std::string headerText;
    std::string expected;
};

class RtfPageHeader : public ::testing::TestWithParam<HeaderRow> {};

TEST_P(RtfPageHeader, FillsTheTemplate) {
    EXPECT_EQ(qm::output::rtfPageHeader(GetParam().headerText), GetParam().expected);
}

// Headers with any text share this beginning, and the rows add what follows it. An empty header
// text gives an empty string, not this beginning on its own.
const std::string Start = "{\\rtf1\\viewkind4\\uc1\\pard\\lang2057\\b\\f0\\fs17 ";

INSTANTIATE_TEST_SUITE_P(
    Headers, RtfPageHeader,
    ::testing::Values(
        HeaderRow{"three_sections", "Bar (1.0)| |Foo", Start + "Bar (1.0) \\tab   \\tab Foo\\par }"},
        HeaderRow{"empty_text", "", ""}, HeaderRow{"left_only", "Left", Start + "Left \\tab  \\tab \\par }"},
        HeaderRow{"backslash_doubled", "C:\\lib\\x.dll||", Start + "C:\\\\lib\\\\x.dll \\tab  \\tab \\par }"},
        HeaderRow{"page_field", "|Page %d|", Start + " \\tab Page {\\field{\\*\\fldinst PAGE}} \\tab \\par }"},
        HeaderRow{"braces_and_accents", "{x}|caf\xC3\xA9|", Start + "\\{x\\} \\tab caf\\u233\\'e9 \\tab \\par }"},
        HeaderRow{"extra_bars_stay_right", "a|b|c|d", Start + "a \\tab b \\tab c|d\\par }"}),
    [](const auto &row) { return std::string(row.param.name); });

struct ExtensionRow {
    std::int32_t format;
    std::string extension;
    bool paged;
};

class ExportExtension : public ::testing::TestWithParam<ExtensionRow> {};

TEST_P(ExportExtension, FollowsTheFormat) {
    EXPECT_EQ(qm::output::exportExtension(GetParam().format), GetParam().extension);
    EXPECT_EQ(qm::output::isPagedHtml(GetParam().format), GetParam().paged);
}

// Formats 0 to 3 all give .html, but only 2 and 3 are paged, so the extension alone cannot tell
// them apart. 7 shows a format without an extension of its own ending up as .txt. The test names
// come from the numbers, so a format can appear only once.
INSTANTIATE_TEST_SUITE_P(Formats, ExportExtension,
                         ::testing::Values(ExtensionRow{4, ".rtf", false}, ExtensionRow{99, ".pdf", false},
                                           ExtensionRow{0, ".html", false}, ExtensionRow{1, ".html", false},
                                           ExtensionRow{2, ".html", true}, ExtensionRow{3, ".html", true},
                                           ExtensionRow{7, ".txt", false}),
                         [](const auto &row) { return "format" + std::to_string(row.param.format); });

// The fixture records messages and opened addresses in vectors, so a test can check them without a
// message box or another program appearing. Run state and options are members, so each test gets
// its own.
class ExportRun : public ::testing::Test {
    qm::testing::TestRunState runState_;
    qm::testing::FreshOptions options_;

protected:
    void SetUp() override {
        // Setting a handler returns the one it replaces, which is kept for TearDown. Both lambdas
        // capture this fixture, so they must be taken out again before it is destroyed.
        previousPresenter_ = qm::setMessagePresenter([this](const qm::UserMessage &m) { messages.push_back(m); });
        previousOpener_ = qm::shell::setOpenHandler([this](const std::string &address) {
            opened.push_back(address);
            return true;
        });
    }
    void TearDown() override {
        qm::setMessagePresenter(previousPresenter_);
        qm::shell::setOpenHandler(previousOpener_);
    }

    std::vector<qm::UserMessage> messages;
    std::vector<std::string> opened;
    QTemporaryDir folder;

private:
    qm::MessagePresenter previousPresenter_;
    qm::shell::OpenHandler previousOpener_;
};

TEST_F(ExportRun, PagedHtmlGetsItsNavigationAndTheProgressText) {
    Options().ExportFormat = 3;
    qm::output::run().ExportFileName = "/out/doc.html";
    qm::surface::Surface surface;
    // Preview mode is turned off first so that the last check shows ApplyExportSettings turning it
    // on.
    surface.setPreviewMode(false);
    qm::output::ApplyExportSettings(surface);
    EXPECT_EQ(surface.ExportFile(), QStringLiteral("/out/doc.html"));
    EXPECT_EQ(surface.ExportFormat(), 3);
    // The file name is already filled in, while %d stays in the text as the place for the page
    // number.
    EXPECT_EQ(surface.AbortPageText(), QStringLiteral("Now Exporting Page %d to /out/doc.html"));
    EXPECT_TRUE(surface.ExportHtmlNavigation(0).startsWith(QStringLiteral("<p style=\"background-color:#000099;")));
    EXPECT_EQ(surface.ExportHtmlNavigation(1), QStringLiteral("<br><br>") + surface.ExportHtmlNavigation(0));
    EXPECT_TRUE(surface.PreviewMode());
}

TEST_F(ExportRun, AFailedPdfConversionTellsTheUserAndClearsTheFile) {
    Options().ExportFormat = 99;
    // The folder in this path does not exist, so opening the file for writing fails.
    const std::string target = folder.filePath(QStringLiteral("no such folder/doc.pdf")).toStdString();
    qm::output::run().ExportFileName = target;
    qm::surface::Surface surface;
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("text"));
    surface.EndDocument();

    EXPECT_FALSE(qm::output::ConvertExportToPdf(surface));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, qm::MessageIcon::Critical);
    // Searching backwards from position 0 can match only at the very start, so this checks what
    // the message begins with.
    EXPECT_EQ(messages[0].text.rfind("Failure to convert output to PDF. \nError = '", 0), 0u) << messages[0].text;
    EXPECT_NE(messages[0].text.find("Error = 'Cannot write the PDF file '" + target +
                                    "': No such file or directory'.\n\nFile name = '" + target + "'"),
              std::string::npos)
        << messages[0].text;
    // After a failure the run no longer names an export file.
    EXPECT_EQ(qm::output::run().ExportFileName, "");
}

TEST_F(ExportRun, APdfIsWrittenOnlyForAPdfExport) {
    const std::string target = folder.filePath(QStringLiteral("doc.pdf")).toStdString();
    qm::output::run().ExportFileName = target;
    qm::surface::Surface surface;
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("text"));
    surface.EndDocument();

    // The RTF format comes first, while the target cannot exist yet; after the PDF pass the check
    // for a missing file would fail. The result is true here as well, so true means that nothing
    // failed, not that a PDF was written.
    Options().ExportFormat = 4;
    EXPECT_TRUE(qm::output::ConvertExportToPdf(surface));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target)));
    Options().ExportFormat = 99;
    EXPECT_TRUE(qm::output::ConvertExportToPdf(surface));
    std::ifstream pdf(target, std::ios::binary);
    // The buffer starts as four zero bytes, so a missing or empty file fails the comparison.
    std::string magic(4, '\0');
    pdf.read(magic.data(), 4);
    EXPECT_EQ(magic, "%PDF");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExportRun, ViewingAPagedExportOpensItsFirstPage) {
    const std::string file = folder.filePath(QStringLiteral("doc.html")).toStdString();
    const std::string first = folder.filePath(QStringLiteral("doc1.html")).toStdString();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is viewed.
    std::ofstream(first) << "<html></html>";
    // For a paged format the given doc.html is turned into doc1.html, the first page. Format 4 is
    // not paged, so the second call opens the name exactly as given.
    Options().ExportFormat = 3;
    qm::output::ViewExportedFile(file);
    Options().ExportFormat = 4;
    qm::output::ViewExportedFile(file);
    EXPECT_EQ(opened, (std::vector<std::string>{first, file}));
}

} // namespace
