// The export dialog driving real export runs: each format's file written and read back, the
// default names, the rebuilt name, the "..." file dialog, Cancel, and the page files of an
// earlier paged-HTML export.

#include "PreviewFixture.h"

#include "output/ExportOutput.h"
#include "output/windows/frmExport.h"

#include "qm/surface/HtmlWriter.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using qm::options::Options;
using qm::output::frmExport;

// A file that cannot be opened reads as empty, just like an empty one, so a test that needs the
// file to exist must check for that separately.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE may only stand in a function returning void, and it leaves this function, not the
// calling test. The bytes are on disk once the QFile is destroyed on return.
void touch(const QString &path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("old");
}

// Every test exports into its own temporary folder, which goes away with the fixture. The dialog
// does no export by itself: it calls back into the fixture, which counts the run, notes its kind
// and runs the gallery.
class ExportDialog : public qm::output::testing::PreviewFixture {
protected:
    // The base set-up comes first, so the folder and format set here are the ones the dialog
    // finds. Format 4 is RTF, which is why the default names below end in .rtf.
    void SetUp() override {
        PreviewFixture::SetUp();
        Options().ExportPath = folder.path().toStdString();
        Options().ExportFormat = 4;
    }
    // The callback holds this, so the dialog must not outlive the fixture; the tests keep it in a
    // local variable.
    std::unique_ptr<frmExport> dialog() {
        return std::make_unique<frmExport>(nullptr, [this](bool asPreview) {
            ++runs;
            lastRunWasPreview = asPreview;
            run({qm::output::testing::Gallery}, asPreview);
        });
    }
    QString inFolder(const char *name) const { return folder.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder;
    // Counts callbacks since the last reset. Tests that run several exports set it back to 0
    // between them.
    int runs = 0;
    bool lastRunWasPreview = false;
};

TEST_F(ExportDialog, ShowsTheFormatButtonsWithTheirCaptions) {
    auto export_ = dialog();
    ASSERT_EQ(export_->optFormat.size(), 7u);
    for (const frmExport::FormatButton &button : frmExport::FormatButtons) {
        SCOPED_TRACE(button.format);
        QRadioButton *option = export_->optFormat.at(button.format);
        EXPECT_EQ(option->text(), button.caption);
        // isVisibleTo asks whether the button would show if the dialog did, so the dialog need not
        // be opened.
        EXPECT_EQ(option->isVisibleTo(export_.get()), button.shown);
    }
    EXPECT_TRUE(export_->optFormat.at(4)->isChecked());
    EXPECT_EQ(export_->txtExportFile->text(), inFolder("output_windows_tests.rtf"));
    // The run state has the file name as soon as the dialog is built, before any click.
    EXPECT_EQ(qm::output::run().ExportFileName, inFolder("output_windows_tests.rtf").toStdString());
    // A site is a folder: its name has no extension.
    export_->optFormat.at(qm::surface::ExportHtmlSite)->click();
    EXPECT_EQ(export_->txtExportFile->text(), inFolder("output_windows_tests"));
}

TEST_F(ExportDialog, FirstUseProposesTheDocumentsFolderAndTheDocumentsNameWithAFormatSelected) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    // HOME is pointed at a temporary folder so that the proposal lands in its Documents and not in
    // that of whoever runs the tests.
    const QByteArray previousHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    // Never saved, and saved as the settings store keeps an empty text.
    for (const char *stored : {"", " "}) {
        SCOPED_TRACE(std::string("ExportPath '") + stored + "'");
        Options().ExportPath = stored;
        Options().ExportFormat = 0; // what a first start loads
        frmExport export_(nullptr, {}, QStringLiteral("Microsoft ActiveX Data Objects 2.8 Library"));
        // Format 0 has no button to show as chosen here, so the dialog falls back to format 1.
        EXPECT_TRUE(export_.optFormat.at(1)->isChecked()) << "the shown button of plain HTML";
        // The name contains a dot of its own. ".html" is added after "2.8 Library", and nothing
        // from the dot on is taken for an extension and cut.
        EXPECT_EQ(export_.txtExportFile->text(),
                  home.filePath(QStringLiteral("Documents/Microsoft ActiveX Data Objects 2.8 Library.html")));
        // The proposed folder is stored in the options on opening, without OK.
        EXPECT_EQ(Options().ExportPath, home.filePath(QStringLiteral("Documents")).toStdString());
    }
    // Reached even when a check in the loop fails, because EXPECT does not leave the test.
    qputenv("HOME", previousHome);
}

TEST(ExportBaseName, KeepsWhatAFileNameMayHold) {
    struct Row {
        const char *name;
        const char *base;
    };
    const Row rows[] = {
        {"Omega Prototypes", "Omega Prototypes"},
        {"Microsoft Scripting Runtime (1.0)", "Microsoft Scripting Runtime (1.0)"},
        {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j"},
        {"  .hidden  ", "hidden"},
        {"Caf\xC3\xA9 Library", "Caf\xC3\xA9 Library"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(qm::output::exportBaseName(QString::fromUtf8(row.name)).toStdString(), row.base) << row.name;
    // With nothing left of the name, the program's own base name is used.
    EXPECT_EQ(qm::output::exportBaseName(QStringLiteral("  ")), qm::output::programBaseName());
}

TEST_F(ExportDialog, EachFormatIsWrittenAndReadBack) {
    struct Row {
        int format;
        const char *file;
        // Differs from file only for paged HTML, where the page number goes before the extension:
        // paged.html is written as paged1.html.
        const char *written; // the file that holds the first page
        const char *begins;
    };
    const Row rows[] = {
        {4, "doc.rtf", "doc.rtf", "{\\rtf"},
        {99, "doc.pdf", "doc.pdf", "%PDF"},
        {1, "doc.html", "doc.html", ""},
        {3, "paged.html", "paged1.html", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.format);
        auto export_ = dialog();
        QTest::mouseClick(export_->optFormat.at(row.format), Qt::LeftButton);
        // The click alone stores the format; OK is not needed for it.
        EXPECT_EQ(Options().ExportFormat, row.format);
        // Set after the format click, since switching the format replaces the name with the
        // default one.
        export_->txtExportFile->setText(inFolder(row.file));
        QTest::mouseClick(export_->cmdOk, Qt::LeftButton);
        EXPECT_FALSE(export_->isVisible());
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(lastRunWasPreview);
        runs = 0;

        const QByteArray written = contents(inFolder(row.written));
        ASSERT_FALSE(written.isEmpty()) << row.written;
        EXPECT_TRUE(written.startsWith(row.begins));
        // Format 99 is PDF, whose bytes are not searched for the text.
        if (row.format != 99) {
            // The library's name: page 1 of a paged export holds no class (the first begins on
            // page 2, which the running header no longer names on page 1).
            EXPECT_TRUE(written.contains("QuillmarkGallery")) << row.written;
            EXPECT_TRUE(window->isVisible()); // the run is a preview of the export
        }
        if (row.format == 3) {
            EXPECT_TRUE(written.contains("Page 1 of")) << "navigation bar";
        }
        // The name is cleared after the run, so it does not carry over to the next one.
        EXPECT_EQ(qm::output::run().ExportFileName, "");
        EXPECT_TRUE(reports.empty()) << reports.front().stage;
    }
}

TEST_F(ExportDialog, TheNameTakesTheFormatsExtension) {
    auto export_ = dialog();
    // The extension is replaced, not added to: report.txt is written as report.rtf, because the
    // format is still 4.
    export_->txtExportFile->setText(inFolder("report.txt"));
    QTest::mouseClick(export_->cmdOk, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(inFolder("report.rtf")));
    EXPECT_EQ(Options().ExportPath, folder.path().toStdString());
}

TEST_F(ExportDialog, SwitchingTheFormatGivesTheDefaultName) {
    auto export_ = dialog();
    // Both the folder and the name typed here are given up: the default is built anew from
    // ExportPath, the document's name and the new format's extension.
    export_->txtExportFile->setText("/elsewhere/typed.rtf");
    QTest::mouseClick(export_->optFormat.at(99), Qt::LeftButton);
    EXPECT_EQ(export_->txtExportFile->text(), inFolder("output_windows_tests.pdf"));
    EXPECT_EQ(qm::output::run().ExportFileName, inFolder("output_windows_tests.pdf").toStdString());
}

TEST_F(ExportDialog, AnEmptyNameIsRefused) {
    auto export_ = dialog();
    export_->txtExportFile->setText("  ");
    QTest::mouseClick(export_->cmdOk, Qt::LeftButton);
    EXPECT_TRUE(toldUser("Please specify a valid export filename"));
    EXPECT_EQ(runs, 0);
}

// A page file is the base name, then digits only, then the same extension. So doc1, doc2 and doc17
// go, while document.html (letters follow), doc.html (no number), doc1.rtf (other extension) and
// docx1.html (other base) stay.
TEST_F(ExportDialog, OnlyEarlierPageFilesAreDeleted) {
    for (const char *name :
         {"doc1.html", "doc2.html", "doc17.html", "document.html", "doc.html", "doc1.rtf", "docx1.html"})
        touch(inFolder(name));
    qm::output::deleteEarlierPageFiles(inFolder("doc.html"));
    const QStringList left = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, QStringList({"doc.html", "doc1.rtf", "document.html", "docx1.html"}));
}

TEST_F(ExportDialog, APagedExportReplacesThePagesOfAnEarlierOne) {
    // Page 99 lies beyond what the gallery fills, so overwriting alone would leave it behind; it
    // has to be deleted.
    touch(inFolder("doc99.html"));
    auto export_ = dialog();
    QTest::mouseClick(export_->optFormat.at(3), Qt::LeftButton);
    export_->txtExportFile->setText(inFolder("doc.html"));
    QTest::mouseClick(export_->cmdOk, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(inFolder("doc99.html")));
    EXPECT_NE(contents(inFolder("doc1.html")), "old");
}

TEST_F(ExportDialog, TheFileDialogStartsFromTheFormatAndItsChoiceIsTaken) {
    auto export_ = dialog();
    QTest::mouseClick(export_->optFormat.at(99), Qt::LeftButton);
    QString filter, suffix, folderShown;
    std::optional<QString> answer = inFolder("chosen.pdf");
    // Takes the place of showing the file dialog: it records how the dialog was prepared and
    // returns the choice. It reads answer by reference, so the reset below makes the second click
    // a cancelled one.
    export_->runFileDialog = [&](QFileDialog &files) {
        filter = files.selectedNameFilter();
        suffix = files.defaultSuffix();
        folderShown = files.directory().absolutePath();
        return answer;
    };
    QTest::mouseClick(export_->cmdSelectExportFile, Qt::LeftButton);
    EXPECT_EQ(filter, "PDF File (*.pdf *.PDF)");
    EXPECT_EQ(suffix, "pdf");
    EXPECT_EQ(folderShown, folder.path());
    EXPECT_EQ(export_->txtExportFile->text(), inFolder("chosen.pdf"));
    EXPECT_EQ(qm::output::run().ExportFileName, inFolder("chosen.pdf").toStdString());

    answer.reset(); // cancelled
    QTest::mouseClick(export_->cmdSelectExportFile, Qt::LeftButton);
    // Cancelling does more than keep the old choice: it empties the run's file name, which was
    // chosen.pdf until now.
    EXPECT_EQ(qm::output::run().ExportFileName, "");
}

TEST_F(ExportDialog, TheCheckBoxShowsAndStoresViewExportedFile) {
    Options().ViewExportedFile = true;
    auto export_ = dialog();
    EXPECT_TRUE(export_->chkViewExportedFile->isChecked());
    QTest::mouseClick(export_->chkViewExportedFile, Qt::LeftButton);
    // Stored by the click itself, without OK.
    EXPECT_FALSE(Options().ViewExportedFile);
}

TEST_F(ExportDialog, CancelExportsNothingAndTheCloseBoxLeavesAPrintRunToTheName) {
    const auto runsFrom = [this](const std::function<void(frmExport &)> &close) {
        runs = 0;
        // showExportDialog does not return until the dialog closes, so the closing step is queued
        // beforehand and runs once the dialog's event loop is going. The cast makes sure that it
        // acts on the export dialog and no other modal widget.
        QTimer::singleShot(0, [close] {
            if (auto *shown = dynamic_cast<frmExport *>(QApplication::activeModalWidget())) close(*shown);
        });
        qm::output::showExportDialog(nullptr, [this](bool asPreview) {
            ++runs;
            lastRunWasPreview = asPreview;
            run({qm::output::testing::Gallery}, asPreview);
        });
        return runs;
    };
    EXPECT_EQ(runsFrom([](frmExport &shown) { shown.cmdCancel_Click(); }), 0);
    // Rejecting, as the close box does, still starts one run, and not as a preview; only the
    // Cancel button starts none.
    EXPECT_EQ(runsFrom([](frmExport &shown) { shown.reject(); }), 1);
    EXPECT_FALSE(lastRunWasPreview);
}

TEST_F(ExportDialog, AFileInAMissingFolderIsRefusedWithTheDialogKeepingWhatWasTyped) {
    auto export_ = dialog();
    // Shown first, because the check that it stays open would mean nothing for a dialog never
    // opened.
    export_->show();
    const QString typed = inFolder("missing/my notes.rtf");
    export_->txtExportFile->setText(typed);
    export_->cmdOk_Click();
    EXPECT_EQ(runs, 0) << "nothing runs";
    EXPECT_TRUE(export_->isVisible()) << "the dialog stays, to put the name right";
    EXPECT_EQ(export_->txtExportFile->text(), typed);
    EXPECT_EQ(Options().ExportPath, folder.path().toStdString()) << "the missing folder is not remembered";
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 matches only at the start, so this checks how the message begins and
    // leaves the rest of its wording free.
    EXPECT_EQ(messages.front().text.rfind("The folder " + inFolder("missing").toStdString() + " does not exist", 0), 0u)
        << messages.front().text;
}

} // namespace
