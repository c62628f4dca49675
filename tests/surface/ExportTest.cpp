#include <qm/Failure.h>
#include <qm/surface/HtmlWriter.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qm::surface {
namespace {

QString readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        file = folder.filePath(QStringLiteral("doc.html"));
        surface.setFont(FontSpec{QStringLiteral("DejaVu Sans"), 10});
    }
    // Two pages: "Alpha" on the first, "Beta" on the second.
    void writeTwoPages()
    {
        surface.StartDocument();
        surface.ParagraphText(QStringLiteral("Alpha"));
        surface.BreakPage();
        surface.ParagraphText(QStringLiteral("Beta"));
        surface.EndDocument();
    }
    QStringList filesWritten() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir folder;
    QString file;
    Surface surface;
};

struct FormatCase {
    const char *name;
    int format;
    QStringList files;     // what the folder holds afterwards
    const char *fileStart; // how the first of them begins; "" for no check
};

TEST_F(Export, EachFormatWritesItsFilesAtEndDocument)
{
    const FormatCase cases[] = {
        {"rtf", ExportRtf, {QStringLiteral("doc.html")}, "{\\rtf1"},
        {"plain html", ExportHtmlPlain, {QStringLiteral("doc.html")}, ""},
        {"hidden plain html", ExportHtmlPlainHidden, {QStringLiteral("doc.html")}, ""},
        {"paged html", ExportHtmlPaged, {QStringLiteral("doc1.html"), QStringLiteral("doc2.html")}, ""},
        {"hidden paged html", ExportHtmlPagedHidden, {QStringLiteral("doc1.html"), QStringLiteral("doc2.html")}, ""},
        {"pdf, left to ConvertToPdf", ExportPdf, {}, ""},
        {"any other number, plain text", 7, {QStringLiteral("doc.html")}, "Alpha"},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &name : filesWritten()) QFile::remove(folder.filePath(name));
        surface.setExportFile(file);
        surface.setExportFormat(c.format);
        writeTwoPages();
        EXPECT_EQ(filesWritten(), c.files);
        if (c.files.isEmpty()) continue;
        const QString first = readAll(folder.filePath(c.files.front()));
        EXPECT_TRUE(first.startsWith(QString::fromUtf8(c.fileStart))) << first.left(40).toStdString();
        QString everything;
        for (const QString &name : c.files) everything += readAll(folder.filePath(name));
        EXPECT_TRUE(everything.contains(u"Alpha") && everything.contains(u"Beta"));
    }
}

TEST_F(Export, PagedHtmlPutsEachPageInItsOwnFile)
{
    surface.setExportFile(file);
    surface.setExportFormat(ExportHtmlPaged);
    writeTwoPages();
    const QString page1 = readAll(pagedHtmlFileName(file, 1));
    const QString page2 = readAll(pagedHtmlFileName(file, 2));
    EXPECT_TRUE(page1.contains(u"Alpha") && !page1.contains(u"Beta"));
    EXPECT_TRUE(page2.contains(u"Beta") && !page2.contains(u"Alpha"));
}

TEST_F(Export, NavigationBarsAreTheSurfaces)
{
    surface.setExportHtmlNavigation(0, QStringLiteral("<p>TOPBAR %d of %d</p>"));
    surface.setExportHtmlNavigation(1, QString());
    surface.setExportHtmlNavigation(5, QStringLiteral("ignored"));
    EXPECT_EQ(surface.ExportHtmlNavigation(5), QString());
    surface.setExportFile(file);
    surface.setExportFormat(ExportHtmlPaged);
    writeTwoPages();
    const QString page2 = readAll(pagedHtmlFileName(file, 2));
    EXPECT_TRUE(page2.contains(u"TOPBAR 2 of 2"));
    EXPECT_EQ(page2.count(u"TOPBAR"), 1); // the bottom bar was emptied
}

TEST(ExportDefaults, NavigationStartsWithTheRunsBars)
{
    Surface surface;
    EXPECT_EQ(surface.ExportHtmlNavigation(0), defaultHtmlNavigation(HtmlNavigation::Top));
    EXPECT_EQ(surface.ExportHtmlNavigation(1), defaultHtmlNavigation(HtmlNavigation::Bottom));
}

TEST_F(Export, RtfHeaderIsTakenAsEachPageEnds)
{
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("Alpha"));
    // Set after the page's text: it still belongs to page 1, which has not ended yet.
    surface.setExportRtfHeader(QStringLiteral("{\\rtf1 FirstHeader\\par }"));
    surface.BreakPage();
    surface.setExportRtfHeader(QStringLiteral("{\\rtf1 SecondHeader\\par }"));
    surface.ParagraphText(QStringLiteral("Beta"));
    surface.BreakPage();
    surface.ParagraphText(QStringLiteral("Gamma"));
    surface.setExportFile(folder.filePath(QStringLiteral("doc.rtf")));
    surface.setExportFormat(ExportRtf);
    surface.EndDocument();
    EXPECT_EQ(surface.pageRtfHeader(1), QStringLiteral("{\\rtf1 FirstHeader\\par }"));
    EXPECT_EQ(surface.pageRtfHeader(2), QStringLiteral("{\\rtf1 SecondHeader\\par }"));
    EXPECT_EQ(surface.pageRtfHeader(3), QStringLiteral("{\\rtf1 SecondHeader\\par }"));
    EXPECT_EQ(surface.pageRtfHeader(4), QString());
    const QString rtf = readAll(folder.filePath(QStringLiteral("doc.rtf")));
    EXPECT_TRUE(rtf.contains(u"FirstHeader"));
    EXPECT_TRUE(rtf.contains(u"SecondHeader"));
}

TEST_F(Export, NoExportFileWritesNothing)
{
    writeTwoPages();
    EXPECT_TRUE(filesWritten().isEmpty());
}

TEST_F(Export, UnwritableFileRaisesTheErrorEvent)
{
    int raised = 0;
    surface.setErrorHandler([&] { ++raised; });
    const QString missing = folder.filePath(QStringLiteral("no-such-folder/doc.rtf"));
    surface.setExportFile(missing);
    surface.setExportFormat(ExportRtf);
    writeTwoPages();
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(surface.ErrorCode(), ExportWriteFailed);
    EXPECT_TRUE(surface.ErrorDescription().contains(missing));
}

TEST_F(Export, ConvertToPdfWritesTheFinishedPages)
{
    writeTwoPages();
    const QString pdf = folder.filePath(QStringLiteral("doc.pdf"));
    ConvertToPdf(surface, pdf);
    EXPECT_TRUE(readAll(pdf).startsWith(u"%PDF"));
}

struct ConversionFailure {
    const char *name;
    bool writePages;
    QString path;
    const char *messagePart;
};

TEST_F(Export, ConvertToPdfRaisesWhenItCannotConvert)
{
    const ConversionFailure cases[] = {
        {"no pages", false, folder.filePath(QStringLiteral("empty.pdf")), "no pages"},
        {"unwritable file", true, folder.filePath(QStringLiteral("missing/doc.pdf")), "No such file or directory"},
    };
    for (const ConversionFailure &c : cases) {
        SCOPED_TRACE(c.name);
        Surface fresh;
        if (c.writePages) {
            fresh.StartDocument();
            fresh.ParagraphText(QStringLiteral("Alpha"));
            fresh.EndDocument();
        }
        try {
            ConvertToPdf(fresh, c.path);
            ADD_FAILURE() << "no failure raised";
        } catch (const Failure &failure) {
            EXPECT_NE(failure.description().find(c.messagePart), std::string::npos) << failure.description();
            EXPECT_NE(failure.number(), 0);
        }
        EXPECT_FALSE(QFile::exists(c.path));
    }
}

} // namespace
} // namespace qm::surface
