#pragma once
// The rendering surface that the page composer writes onto. It lays text out once, into pages of
// positioned drawing operations (PageModel.h), and every output reads those pages: renderPage for
// the screen and the printer, writePdf for PDF (PageRenderer.h).
//
// Writing position: `CurrentY` is the top of the line being written, `CurrentX` where the next run
// starts. A paragraph's first line starts at `CurrentX`; its wrapped lines, and the line after
// it, start at the column's left edge plus `IndentLeft`. A line that would reach below the bottom
// margin moves to the next column, or to a new page after the last column, unless nothing has
// been written in the column yet (`CurrentLine` 1): a too-tall first line stays where it is
// rather than producing empty pages.
//
// Page events: `NewPage` and `EndPage` handlers run synchronously from inside the operation that
// begins or ends a page (StartDocument, BreakPage, BreakColumn, ParagraphText, InlineText,
// EndDocument); they may write onto the page, and may break pages themselves. Events nest at
// most MaxEventDepth deep; below that, pages still break but raise no events, so a handler that
// fills a page cannot recurse without end.
//
// Without an open document, writing operations do nothing and the position does not move.

#include <qm/surface/PageModel.h>

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;

namespace qm::surface {

// A named snapshot of the text properties (`Styles` Add), put back by `Styles` Apply.
struct TextStyle {
    FontSpec font;
    Rgb color = 0;
    double indentLeft = 0;
    double spaceAfter = 0;
    double lineSpacing = 100;
    int alignment = 0; // TextAlign value
};

// How ParagraphText places each line between the line start and the column's right edge.
enum TextAlign : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

// Settings of `TableCell`. Rows count from 0 (the header row) and 1 (the first body row);
// columns from 1. Setting 11 decides whether the header row is repeated on every page that
// a table continues on; it is on unless set false.
enum class TableSetting : int {
    Indent = 1,        // twips added to the table's left edge; the whole table, rows ignored
    FontName = 2,
    FontSize = 3,
    FontBold = 4,
    FontItalic = 5,
    TextColor = 6,     // Rgb
    Align = 7,         // TextAlign of the cell text
    RepeatHeader = 11,
    Link = 12,         // key of the target the rows' text jumps to (NavTarget), "" for none
};

class Surface;

// `ExportFormat` numbers. 2 and 3 are both paged HTML; 99 (PDF) writes nothing at EndDocument,
// as ConvertToPdf makes the file from the finished pages; any other number writes plain text.
enum ExportFormatNumber : int {
    ExportHtmlPlainHidden = 0,
    ExportHtmlPlain = 1,
    ExportHtmlPagedHidden = 2,
    ExportHtmlPaged = 3,
    ExportRtf = 4,
    ExportPdf = 99,
};

// `ErrorCode` values that the surface reports through its Error event.
enum SurfaceError : int {
    NoSurfaceError = 0,
    ExportWriteFailed = 1, // the export file could not be written
    NoPrinterAvailable = 2,
    PrintFailed = 3,       // the printer could not be opened or there was nothing to print
};

// `PageOrientation` values.
// The option model stores the same numbers, and printer set-up hands them on unchanged.
enum Orientation : int { OrientationPortrait = 0, OrientationLandscape = 1 };

// Windows paper size numbers (`PaperSize`) to Qt page sizes; nullopt for a number not known.
std::optional<int> pageSizeIdForPaper(int paperSize); // a QPageSize::PageSizeId value
// The sheet of a Windows paper size number in twips, turned for `orientation` (Orientation);
// nullopt for a number not known.
std::optional<QSizeF> paperSizeTwips(int paperSize, int orientation);
// Windows paper bin numbers (`PaperBin`) to QPrinter paper sources; nullopt when not known.
std::optional<int> paperSourceForBin(int paperBin); // a QPrinter::PaperSource value
// `Duplex` numbers to QPrinter::DuplexMode values; anything but 2 and 3 prints one-sided.
int duplexModeFor(int duplex);

// The `Styles` collection of a surface.
class TextStyles {
public:
    explicit TextStyles(Surface &surface) : surface_(surface) {}
    void Clear() { styles_.clear(); }
    // Snapshots the surface's current properties under `name`, replacing an earlier one. The
    // second argument is accepted for the callers that pass it and selects nothing.
    void Add(const QString &name, int selector = 1);
    // Puts the named snapshot back; false, changing nothing, when no style has that name.
    bool Apply(const QString &name);
    int Count() const { return static_cast<int>(styles_.size()); }
    const TextStyle *find(const QString &name) const;

private:
    Surface &surface_;
    std::map<QString, TextStyle> styles_;
};

// One line of a table cell's text, and how it continues the line above (a wrap at a space, or
// inside a word too wide for the cell), so that the text export can put the cell together again.
struct CellLine {
    QString text;
    LineJoin join = LineJoin::None;
};

class Surface {
public:
    using PageHandler = std::function<void()>;
    static constexpr int MaxEventDepth = 4;

    Surface();
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    // Document
    void StartDocument(); // discards any earlier pages, begins page 1 and raises NewPage
    void EndDocument();   // raises EndPage for the last page; harmless with no document open
    void DiscardDocument();
    bool isDocumentOpen() const { return open_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int CurrentPage() const { return PageCount(); }
    void BreakPage();
    void BreakColumn(); // the next column of this page; a new page after the last column
    int CurrentColumn() const { return column_; }
    int CurrentLine() const { return line_; }
    void setCurrentLine(int line) { line_ = line; }
    // 1-based; the page being written is the last one.
    const Page &page(int number) const;
    const std::vector<Page> &pages() const { return pages_; }

    // Events
    void setNewPageHandler(PageHandler handler) { onNewPage_ = std::move(handler); }
    void setEndPageHandler(PageHandler handler) { onEndPage_ = std::move(handler); }
    // Runs when an export or print fails, with ErrorCode and ErrorDescription set.
    void setErrorHandler(PageHandler handler) { onError_ = std::move(handler); }
    int ErrorCode() const { return errorCode_; }
    void setErrorCode(int code) { errorCode_ = code; }
    QString ErrorDescription() const { return errorDescription_; }

    // Export, written by EndDocument when ExportFile is not "". ExportRtfHeader is taken for
    // each page as it stands when that page ends, so a section's header stays on its pages.
    QString ExportFile() const { return exportFile_; }
    void setExportFile(const QString &path) { exportFile_ = path; }
    int ExportFormat() const { return exportFormat_; }
    void setExportFormat(int format) { exportFormat_ = format; }
    QString ExportRtfHeader() const { return exportRtfHeader_; }
    void setExportRtfHeader(const QString &rtf) { exportRtfHeader_ = rtf; }
    // The header of page `number` (1-based) as it was captured; "" for a page not reached.
    QString pageRtfHeader(int number) const;
    // Bars of paged HTML: 0 above the page, 1 below it. Any other position is ignored.
    QString ExportHtmlNavigation(int position) const;
    void setExportHtmlNavigation(int position, const QString &bar);

    // Printing. With PreviewMode false, EndDocument sends the pages to the printer.
    bool PreviewMode() const { return previewMode_; }
    void setPreviewMode(bool on) { previewMode_ = on; }
    // The dialog shown before printing, kept outside the surface (it has no widgets): it may
    // change the page range and returns false to cancel.
    using PrintDialogHook = std::function<bool(int &firstPage, int &lastPage)>;
    void setPrintDialogHook(PrintDialogHook hook) { printDialog_ = std::move(hook); }
    // Makes the printer to print on; the default one opens the selected Device and gives null
    // when there is no printer. Tests put a PDF-file printer here.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
    void setPrinterFactory(PrinterFactory factory) { printerFactory_ = std::move(factory); }
    // Prints pages first to last (1-based; below 1 or past the end means the last page). False,
    // with the Error event, when there is no printer or nothing printed; false, silently, when
    // the dialog is cancelled.
    bool PrintDocument(bool showDialog = false, int firstPage = 1, int lastPage = 0);
    // The print dialog by kind: 2 shows it for pages 1 to PageCount and answers 1 when the user
    // confirmed, 0 when cancelled or when no dialog can be shown (no hook installed); 100 and
    // 101 answer the first and last page of the last confirmed dialog. Other kinds answer 0.
    enum PrintDialogKind : int { PrintDialogShow = 2, PrintDialogFromPage = 100, PrintDialogToPage = 101 };
    int PrintDialog(int kind);
    // The page the preview shows: 1 to PageCount, 1 with no pages.
    int PreviewPage() const;
    void setPreviewPage(int page) { previewPage_ = page; }

    // Printer set-up. Device "" is the system default printer. A name no printer has is refused
    // with qm::Failure and leaves Device unchanged. Paper and orientation set PageWidth and
    // PageHeight, so with no printer at all the layout still follows them.
    QString Device() const { return device_; }
    void setDevice(const QString &name);
    int DeviceCount() const;
    QString DeviceName(int index) const; // 0-based; "" outside the range
    int PaperSize() const { return paperSize_; }
    void setPaperSize(int paperSize); // qm::Failure for an unknown number
    // With a printer: whether it takes that paper; with none: whether the number is known.
    bool PaperSizeSupported(int paperSize) const;
    int PaperBin() const { return paperBin_; }
    void setPaperBin(int paperBin); // qm::Failure for an unknown number
    // Whether the selected printer has that source; false with no printer.
    bool PaperBinSupported(int paperBin) const;
    int PageOrientation() const { return orientation_; }
    void setPageOrientation(int orientation); // 0 portrait, 1 landscape; others ignored
    int Duplex() const { return duplex_; }    // 1 simplex, 2 long edge, 3 short edge
    void setDuplex(int duplex) { duplex_ = duplex; }
    int PrintQuality() const { return printQuality_; } // dpi when positive, -1 to -4 draft to high
    void setPrintQuality(int quality) { printQuality_ = quality; }
    // Puts Duplex, PrintQuality, PaperBin, orientation and paper size on `printer`.
    void configurePrinter(QPrinter &printer) const;

    // Preview settings, read by the preview window. Zoom is kept within ZoomMin to ZoomMax.
    int Zoom() const { return zoom_; }
    void setZoom(int percent);
    int ZoomMode() const { return zoomMode_; }
    void setZoomMode(int mode) { zoomMode_ = mode; }
    int ZoomMin() const { return zoomMin_; }
    void setZoomMin(int percent);
    int ZoomMax() const { return zoomMax_; }
    void setZoomMax(int percent);
    Rgb BackColor() const { return backColor_; }
    void setBackColor(Rgb color) { backColor_ = color; }
    Rgb EmptyColor() const { return emptyColor_; }
    void setEmptyColor(Rgb color) { emptyColor_ = color; }
    int MousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer) { mousePointer_ = pointer; }
    // Zoom and paging that the user asks for in the preview (wheel, keys, page buttons). The
    // Before handler may refuse the change by setting its flag; After runs once it is made.
    // Both answer whether the value changed.
    using UserChangeHandler = std::function<void(bool &cancel)>;
    void setBeforeUserZoomHandler(UserChangeHandler handler) { beforeUserZoom_ = std::move(handler); }
    void setAfterUserZoomHandler(PageHandler handler) { afterUserZoom_ = std::move(handler); }
    void setBeforeUserPageHandler(UserChangeHandler handler) { beforeUserPage_ = std::move(handler); }
    void setAfterUserPageHandler(PageHandler handler) { afterUserPage_ = std::move(handler); }
    bool userZoom(int percent);
    bool userPage(int page);
    // The name of the window control that holds this surface ("Vp" for the options dialog's
    // sample page); printer set-up treats that one differently.
    QString ControlName() const { return controlName_; }
    void setControlName(const QString &name) { controlName_ = name; }
    QString AbortCaption() const { return abortCaption_; }
    void setAbortCaption(const QString &text) { abortCaption_ = text; }
    QString AbortPageText() const { return abortPageText_; } // "%d" stands for the page
    void setAbortPageText(const QString &text) { abortPageText_ = text; }

    // Text
    void ParagraphText(const QString &text); // writes, wraps and ends the line; "" only ends it
    void InlineText(const QString &text);    // writes without ending the line, advancing CurrentX
    // The next run written continues the paragraph of the line above (a code line that its
    // composer wrapped), for exports that flow text.
    void ContinueParagraph() { nextJoin_ = LineJoin::Direct; }
    // The next paragraph written is a heading of this outline level (1 to 9; 0 none), until it
    // ends: its runs carry the level for the exports.
    void setOutlineLevel(int level) { outlineLevel_ = static_cast<std::uint8_t>(std::clamp(level, 0, 9)); }
    int OutlineLevel() const { return outlineLevel_; }
    // Writes an RTF document (a cover sheet saved by a word processor) from the current position:
    // its paragraphs, with their alignment, and its runs in their fonts, sizes, styles and
    // colours, wrapped like ParagraphText. The text properties are put back afterwards. Text
    // that is not RTF is written as plain paragraphs.
    void RtfText(const QString &rtf);
    double CurrentX() const { return x_; }
    void setCurrentX(double x) { x_ = x; }
    double CurrentY() const { return y_; }
    void setCurrentY(double y) { y_ = y; }
    double MeasureWidth(const QString &text) const;
    double MeasureHeight(const QString &text) const; // lines at "\n", single spacing, no wrapping
    // Height that ParagraphText(text) would take from the current position: wrapped lines at the
    // current line spacing, plus SpaceAfter. Read it back with MeasuredHeight.
    void MeasureParagraphText(const QString &text);
    double MeasuredHeight() const { return measuredHeight_; }

    const FontSpec &font() const { return font_; }
    void setFont(const FontSpec &font) { font_ = font; }
    QString FontName() const { return font_.family; }
    void setFontName(const QString &name) { font_.family = name; }
    double FontSize() const { return font_.pointSize; }
    void setFontSize(double points) { font_.pointSize = points; }
    bool FontBold() const { return font_.bold; }
    void setFontBold(bool on) { font_.bold = on; }
    bool FontItalic() const { return font_.italic; }
    void setFontItalic(bool on) { font_.italic = on; }
    bool FontUnderline() const { return font_.underline; }
    void setFontUnderline(bool on) { font_.underline = on; }
    bool FontStrikethrough() const { return font_.strikethrough; }
    void setFontStrikethrough(bool on) { font_.strikethrough = on; }
    Rgb TextColor() const { return textColor_; }
    void setTextColor(Rgb color) { textColor_ = color; }
    int TextAlignment() const { return alignment_; }
    void setTextAlignment(int align) { alignment_ = align; }

    TextStyles &Styles() { return styles_; }
    const TextStyles &Styles() const { return styles_; }
    TextStyle currentStyle() const;
    void applyStyle(const TextStyle &style);

    // Navigation. AddTarget makes the next run written outside a page event the place `target`
    // leads to (its position is taken from that run); targets added before one run all land on
    // it. Runs written while Link is set jump to the target of that key.
    void AddTarget(NavTarget target);
    QString Link() const { return link_; }
    void setLink(const QString &key) { link_ = key; }
    // Names the document for its readers: the PDF's title, the HTML's <title>. StartDocument
    // empties it.
    QString DocumentTitle() const { return documentTitle_; }
    void setDocumentTitle(const QString &title) { documentTitle_ = title; }

    // Tables. The separators are the cell separator then the row separator (the program sets TAB
    // then CR). AddTable takes the column format (per column an alignment code, "<" left,
    // ">" right, "^" centred, then the width in twips; any other code aligns left), the header row
    // (no cells: no header row) and the body rows; the cells are written at EndTable, after the
    // TableCell settings, starting at CurrentY below the text written so far. A row that does not
    // fit below moves whole to the next column or page, with the page events raised.
    // Tabs in written text move to the next multiple of this from the column's left edge.
    static constexpr double DefaultTabStop = 720;
    // Twips between a cell's edge and its text: little, as the narrow columns of an index in a
    // two-column page must still hold a short word such as "Page".
    static constexpr double TableCellPadding = 30;
    static constexpr int LastRow = -1;
    static constexpr int LastColumn = -1;
    QString TableSeparators() const { return tableSeparators_; }
    void setTableSeparators(const QString &separators) { tableSeparators_ = separators; }
    int TableBorder() const { return tableBorder_; } // 0 none; otherwise a grid round every cell
    void setTableBorder(int border) { tableBorder_ = border; }
    void StartTable();
    void AddTable(const QString &format, const QString &header, const QString &body);
    void TableCell(TableSetting setting, int row1, int col1, int row2, int col2, const QVariant &value);
    void EndTable();

    // Page geometry. Changes apply to the page being written at once; the writing position stays
    // where it is and the next line starts from the new geometry.
    const PageGeometry &geometry() const { return geometry_; }
    double MarginLeft() const { return geometry_.marginLeft; }
    void setMarginLeft(double twips);
    double MarginTop() const { return geometry_.marginTop; }
    void setMarginTop(double twips);
    double MarginRight() const { return geometry_.marginRight; }
    void setMarginRight(double twips);
    double MarginBottom() const { return geometry_.marginBottom; }
    void setMarginBottom(double twips);
    double PageWidth() const { return geometry_.width; }
    void setPageWidth(double twips);
    double PageHeight() const { return geometry_.height; }
    void setPageHeight(double twips);
    int Columns() const { return geometry_.columns; }
    void setColumns(int columns); // below 1 counts as 1
    double ColumnSpacing() const { return geometry_.columnSpacing; }
    void setColumnSpacing(double twips);
    double IndentLeft() const { return indentLeft_; }
    // A line that has nothing on it yet and starts at the old indent moves to the new one, so
    // the indent takes effect from the next text written.
    void setIndentLeft(double twips);
    double SpaceAfter() const { return spaceAfter_; }
    void setSpaceAfter(double twips) { spaceAfter_ = twips; }
    double LineSpacing() const { return lineSpacing_; } // percent of the font's line height
    void setLineSpacing(double percent) { lineSpacing_ = percent; }

    // Sets RectLeft, RectTop, RectRight, RectBottom to the current column's text area.
    void LoadTextArea();
    double RectLeft() const { return rectLeft_; }
    double RectTop() const { return rectTop_; }
    double RectRight() const { return rectRight_; }
    double RectBottom() const { return rectBottom_; }
    void setRectLeft(double twips) { rectLeft_ = twips; }
    void setRectTop(double twips) { rectTop_ = twips; }
    void setRectRight(double twips) { rectRight_ = twips; }
    void setRectBottom(double twips) { rectBottom_ = twips; }
    // Draws `image` stretched into the Rect rectangle of the page being written; an empty image,
    // or an empty rectangle, draws nothing.
    void setPicture(const QImage &image);

    // Page border kinds: 0 none, 1 bottom, 2 top, 3 top and bottom, 4 box, 5 lines between the
    // columns, 6 columns, top and bottom, 7 box and columns. The lines lie BorderGap outside the
    // text area (between columns: in the middle of the gap), drawn with PenWidth and PenColor;
    // setting it re-dresses the page being written.
    static constexpr double BorderGap = 72;
    int PageBorder() const { return pageBorder_; }
    void setPageBorder(int kind);

    // Output scale in percent, recorded on each page; printing scales the page by it.
    double ScaleOutput() const { return scaleOutput_; }
    void setScaleOutput(double percent);

    // Lines
    void DrawLine(double x1, double y1, double x2, double y2);
    Rgb PenColor() const { return penColor_; }
    void setPenColor(Rgb color) { penColor_ = color; }
    double PenWidth() const { return penWidth_; }
    void setPenWidth(double twips) { penWidth_ = twips; }

    // Header and footer: left, centre and right sections joined by "|", drawn centred in the top
    // and bottom margins of every page. A page keeps the texts current when it ends.
    QString HeaderText() const { return headerText_; }
    void setHeaderText(const QString &text);
    QString FooterText() const { return footerText_; }
    void setFooterText(const QString &text);
    const FontSpec &HeaderFooterFont() const { return headerFont_; }
    void setHeaderFooterFont(const FontSpec &font) { headerFont_ = font; }
    QString HeaderFooterFontName() const { return headerFont_.family; }
    void setHeaderFooterFontName(const QString &name) { headerFont_.family = name; }
    double HeaderFooterFontSize() const { return headerFont_.pointSize; }
    void setHeaderFooterFontSize(double points) { headerFont_.pointSize = points; }
    bool HeaderFooterFontBold() const { return headerFont_.bold; }
    void setHeaderFooterFontBold(bool on) { headerFont_.bold = on; }
    bool HeaderFooterFontItalic() const { return headerFont_.italic; }
    void setHeaderFooterFontItalic(bool on) { headerFont_.italic = on; }
    bool HeaderFooterFontUnderline() const { return headerFont_.underline; }
    void setHeaderFooterFontUnderline(bool on) { headerFont_.underline = on; }
    Rgb HeaderFooterColor() const { return headerColor_; }
    void setHeaderFooterColor(Rgb color) { headerColor_ = color; }

    // The first page from `startPage` on whose text holds `text`; 0 when none does.
    int FindText(const QString &text, int startPage) const;

    // The text area of column `column` (1-based) on the current geometry.
    double columnLeft(int column) const;
    double columnRight(int column) const;
    double textBottom() const { return geometry_.height - geometry_.marginBottom; }

private:
    class EventScope;
    struct TableCellStyle {
        FontSpec font;
        Rgb color = 0;
        int align = AlignLeft;
    };
    struct TableColumn {
        double width = 0;
        int align = AlignLeft;
    };
    struct PendingTable {
        std::vector<TableColumn> columns;
        std::vector<QStringList> rows; // rows[0] is the header, empty when there is none
        std::vector<std::vector<TableCellStyle>> styles;
        double indent = 0;
        std::vector<QString> links; // per row, as TableSetting::Link sets them
        bool repeatHeader = true;
        bool added = false;
    };
    // A row's cells wrapped to their columns, and the height of its tallest cell.
    struct WrappedRow {
        std::vector<std::vector<CellLine>> cells;
        double height = 0;
    };
    WrappedRow wrapTableRow(const PendingTable &table, std::size_t row) const;
    double layoutTableRow(const PendingTable &table, std::size_t row, const WrappedRow &wrapped, double left,
                          bool topEdge);
    void alignLine();

    Page *openPage();
    void beginPage();
    void finishPage();
    void raise(PageHandler handler);
    void startLine();
    void moveToColumnStart();
    void writeRun(const QString &text);
    void writePlainRun(const QString &text);
    void placeTargets(Page &page, TextRun &run);
    void advanceToTabStop();
    void endLine();
    // Ends a paragraph's line, keeping it in the page's blank lines when nothing was written on it.
    void endParagraphLine();
    double lineAdvance(const FontSpec &font) const;
    void makeRoomForLine();
    void dressPage(Page &page) const;
    void applyGeometry();
    void writeExport();
    void reportError(int code, const QString &description);
    void applyPaper();

    std::vector<Page> pages_;
    bool open_ = false;
    int column_ = 1;
    int line_ = 1;
    double x_ = 0;
    double y_ = 0;
    double lineHeight_ = 0; // advance of the tallest run on the current line; 0 while it is empty
    double lineAscent_ = 0; // the line's baseline lies this far below CurrentY
    std::size_t lineFirstOp_ = 0; // where the current line's runs begin in the page's operations
    int eventDepth_ = 0;
    LineJoin nextJoin_ = LineJoin::None; // given to the next run written
    std::vector<NavTarget> pendingTargets_; // land on the next run written outside page events
    QString link_;
    QString documentTitle_;
    std::uint8_t outlineLevel_ = 0;      // given to the runs of the paragraph being written
    PageHandler onNewPage_;
    PageHandler onEndPage_;

    FontSpec font_;
    Rgb textColor_ = 0;
    PageGeometry geometry_;
    double indentLeft_ = 0;
    double spaceAfter_ = 0;
    double lineSpacing_ = 100;
    double measuredHeight_ = 0;
    double rectLeft_ = 0;
    double rectTop_ = 0;
    double rectRight_ = 0;
    double rectBottom_ = 0;
    Rgb penColor_ = 0;
    double penWidth_ = 1;

    QString headerText_;
    QString footerText_;
    FontSpec headerFont_;
    Rgb headerColor_ = 0;

    int alignment_ = AlignLeft;
    TextStyles styles_{*this};
    QString tableSeparators_ = QStringLiteral("\t\r");
    int tableBorder_ = 0;
    std::optional<PendingTable> table_;
    int pageBorder_ = 0;
    double scaleOutput_ = 100;

    PageHandler onError_;
    int errorCode_ = NoSurfaceError;
    QString errorDescription_;
    QString exportFile_;
    int exportFormat_ = ExportRtf;
    QString exportRtfHeader_;
    std::vector<QString> pageRtfHeaders_; // one per page, as it stood when the page ended
    QString navigationTop_;
    QString navigationBottom_;
    bool previewMode_ = true;
    PrintDialogHook printDialog_;
    PrinterFactory printerFactory_;
    int previewPage_ = 1;
    int dialogFirstPage_ = 0;
    int dialogLastPage_ = 0;
    UserChangeHandler beforeUserZoom_;
    PageHandler afterUserZoom_;
    UserChangeHandler beforeUserPage_;
    PageHandler afterUserPage_;
    QString controlName_;
    QString device_;
    int paperSize_ = 1; // letter, the default geometry
    int paperBin_ = 7;  // automatic selection
    int orientation_ = OrientationPortrait;
    int duplex_ = 1;
    int printQuality_ = -4;
    int zoom_ = 100;
    int zoomMode_ = 0;
    int zoomMin_ = 10;
    int zoomMax_ = 400;
    Rgb backColor_ = 0x808080;
    Rgb emptyColor_ = 0xC0C0C0;
    int mousePointer_ = 0;
    QString abortCaption_ = QStringLiteral("Printing...");
    QString abortPageText_ = QStringLiteral("Now printing Page %d of document");
};

// Writes the surface's finished pages as PDF to `path`; raises qm::Failure when there are no
// pages or the file cannot be written.
void ConvertToPdf(const Surface &surface, const QString &path);

} // namespace qm::surface
