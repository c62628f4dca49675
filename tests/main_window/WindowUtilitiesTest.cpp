// The window utilities and the file dialog class: caption, modal showing of a window already
// shown, the list search, the filter forms and the about box's version.

#include "ReportLog.h"

#include "common/AppInfo.h"
#include "mainwindow/clsOpenSave.h"
#include "mainwindow/frmAbout.h"
#include "windowkit/WindowUtilities.h"

#include "qm/Failure.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace qm;

// ShowCaption has to set two things on the plain widget it is given: the title, built from
// AppTitle and AppVersion with one blank between them, and a window icon.
TEST(WindowUtilities, CaptionIsTitleAndMajorMinorVersion) {
    QWidget window;
    ui::ShowCaption(window);
    EXPECT_EQ(window.windowTitle().toStdString(), AppTitle() + " " + AppVersion());
    EXPECT_FALSE(window.windowIcon().isNull());
}

// A search text and the index expected for it, where -1 stands for no match.
struct ItemSearch {
    const char *text;
    int index;
};

// The rows run against one list, so each search starts from the selection the previous row left.
// Case is ignored and the first match wins: "le" gives 0 for Letter although Legal begins that way
// too, and "a" gives 2 for A4 ahead of a5.
TEST(WindowUtilities, PositionItemInControlSelectsTheFirstEntryBeginningWithTheText) {
    QComboBox list;
    list.addItems({QStringLiteral("Letter"), QStringLiteral("Legal"), QStringLiteral("A4"), QStringLiteral("a5")});
    list.setCurrentIndex(2);
    for (const ItemSearch &row : {ItemSearch{"le", 0}, {"LEG", 1}, {"a", 2}, {"A5", 3}, {"B5", -1}}) {
        // Read before the call, because a failed search must leave the selection alone: "B5"
        // returns -1 and the list stays on 3, where "A5" put it.
        const int before = list.currentIndex();
        EXPECT_EQ(ui::PositionItemInControl(list, QString::fromLatin1(row.text)), row.index) << row.text;
        EXPECT_EQ(list.currentIndex(), row.index < 0 ? before : row.index) << row.text;
    }
}

// The outer ShowForm blocks in the dialog's own event loop, so the rest of the scenario is queued
// beforehand as a zero timer that runs inside that loop. The inner ShowForm must return at once;
// if it waited as well, the click that closes the box would never be reached.
TEST(WindowUtilities, ShowingTheAboutBoxWhileItIsShownModallyRaisesNoError) {
    qm::testing::ReportLog log;
    ui::frmAbout about;
    bool wasModal = false;
    QTimer::singleShot(0, [&] {
        wasModal = about.isVisible() && about.isModal();
        ui::ShowForm(about);
        about.cmdOK()->click();
    });
    ui::ShowForm(about);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(log.reports.empty());
}

// The label carries a third version part, ".0", which AppVersion and the window title do not have.
TEST(WindowUtilities, AboutBoxShowsVersionWithRevision) {
    ui::frmAbout about;
    EXPECT_EQ(about.lblProductVersion()->text(),
              QStringLiteral("Version ") + QString::fromStdString(AppVersion()) + QStringLiteral(".0"));
    EXPECT_EQ(about.windowTitle().toStdString(), AppTitle() + " " + AppVersion());
}

// One filter in its three forms: as passed to setFilter, as kept inside the dialog, and as
// filter() returns it.
struct FilterForm {
    const char *name;
    std::string given;
    std::string stored;
    std::string readBack;
};

// Each bar is stored as a NUL and the text ends in at least two NULs. Reading back drops the last
// two and turns the others into bars, so "A|*.a|||" is stored with three and returns as "A|*.a|".
// The expected texts need the s suffix, as a plain literal would end at its first NUL.
TEST(OpenSaveFilter, IsStoredNulSeparatedAndReadBackWithBars) {
    using namespace std::string_literals;
    const FilterForm rows[] = {
        {"initial", "All Files (*.*)|*.*", "All Files (*.*)\0*.*\0\0"s, "All Files (*.*)|*.*"},
        {"one trailing bar", "A|*.a|", "A\0*.a\0\0"s, "A|*.a"},
        {"three trailing bars", "A|*.a|||", "A\0*.a\0\0\0"s, "A|*.a|"},
        {"empty", "", "\0\0"s, ""},
    };
    for (const FilterForm &row : rows) {
        ui::clsOpenSave dialog;
        // The "initial" row leaves the filter untouched, so it checks what a new dialog starts
        // with.
        if (std::string(row.name) != "initial") dialog.setFilter(row.given);
        EXPECT_EQ(dialog.storedFilter(), row.stored) << row.name;
        EXPECT_EQ(dialog.filter(), row.readBack) << row.name;
    }
}

class OpenSaveDialog : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side out of each other's folder. Each
    // temporary stream closes at the end of its statement, so the files are complete before a
    // dialog lists them.
    OpenSaveDialog() {
        folder = std::filesystem::temp_directory_path() / ("quillmark-open-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        for (const char *name : {"Gauge.OCX", "notes", "lib.tlb"}) std::ofstream(folder / name) << "x";
    }
    ~OpenSaveDialog() override { std::filesystem::remove_all(folder); }

    // Runs ShowOpen; `answer` acts on the dialog from inside its loop.
    void open(ui::clsOpenSave &dialog, std::function<void(QFileDialog &)> answer) {
        // Queued before ShowOpen because that call does not return until the dialog is closed. The
        // assertion leaves only this lambda when no file dialog is active.
        QTimer::singleShot(0, [answer = std::move(answer)] {
            auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            answer(*shown);
        });
        dialog.ShowOpen();
    }

    std::filesystem::path folder;
};

TEST_F(OpenSaveDialog, CancellingFailsOnlyWithCancelErrorAndChangesNothing) {
    ui::clsOpenSave dialog;
    dialog.Filename = "proposed.tlb";
    open(dialog, [](QFileDialog &shown) { shown.reject(); });
    EXPECT_EQ(dialog.Filename, "proposed.tlb");

    dialog.CancelError = true;
    try {
        open(dialog, [](QFileDialog &shown) { shown.reject(); });
        // Reached only when ShowOpen returns normally; without it a missing failure would go
        // unnoticed.
        ADD_FAILURE() << "no failure";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.number(), ui::DialogCancelled);
    }
    EXPECT_EQ(dialog.Filename, "proposed.tlb");
}

// FileExt is an offset into the full path: its length less three, which for "tlb" is the
// zero-based position of the first letter after the dot.
TEST_F(OpenSaveDialog, AChosenFileGivesPathTitleExtensionAndFilterInUse) {
    ui::clsOpenSave dialog;
    dialog.setFilter("Type Libraries (*.TLB)|*.TLB|All Files (*.*)|*.*");
    dialog.FilterIndex = 2;
    dialog.InitDir = folder.string();
    QStringList shownFiles;
    open(dialog, [&](QFileDialog &shown) {
        shown.selectFile(QString::fromStdString((folder / "lib.tlb").string()));
        // QFileDialog declares accept as protected, so it is invoked by name through the
        // meta-object.
        QMetaObject::invokeMethod(&shown, "accept");
    });
    EXPECT_EQ(dialog.Filename, (folder / "lib.tlb").string());
    EXPECT_EQ(dialog.FileTitle, "lib.tlb");
    EXPECT_EQ(dialog.FileExt, static_cast<std::int32_t>(dialog.Filename.size() - 3));
    EXPECT_EQ(dialog.FilterIndex, 2);
}

} // namespace
