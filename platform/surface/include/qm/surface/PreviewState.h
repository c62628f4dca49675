#pragma once
// The preview settings of a surface, read by the preview window: zoom, the page shown, colours
// and the captions of the print run's cancel box, and the zoom and paging the user asks for.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/DocumentPages.h>
#include <qm/surface/PageModel.h>

#include <QString>

#include <functional>
#include <utility>

namespace qm::surface {

class PreviewState {
public:
    // The pages of `document` are the ones the preview pages through.
    explicit PreviewState(const DocumentPages &document) : document_(document) {}
    PreviewState(const PreviewState &) = delete;
    PreviewState &operator=(const PreviewState &) = delete;

    // The page the preview shows: 1 to PageCount, 1 with no pages.
    int PreviewPage() const;
    void setPreviewPage(int page) { previewPage_ = page; }

    // Zoom is kept within ZoomMin to ZoomMax.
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
    void setAfterUserZoomHandler(std::function<void()> handler) { afterUserZoom_ = std::move(handler); }
    void setBeforeUserPageHandler(UserChangeHandler handler) { beforeUserPage_ = std::move(handler); }
    void setAfterUserPageHandler(std::function<void()> handler) { afterUserPage_ = std::move(handler); }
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

private:
    const DocumentPages &document_;
    int previewPage_ = 1;
    int zoom_ = 100;
    int zoomMode_ = 0;
    int zoomMin_ = 10;
    int zoomMax_ = 400;
    Rgb backColor_ = 0x808080;
    Rgb emptyColor_ = 0xC0C0C0;
    int mousePointer_ = 0;
    UserChangeHandler beforeUserZoom_;
    std::function<void()> afterUserZoom_;
    UserChangeHandler beforeUserPage_;
    std::function<void()> afterUserPage_;
    QString controlName_;
    QString abortCaption_ = QStringLiteral("Printing...");
    QString abortPageText_ = QStringLiteral("Now printing Page %d of document");
};

} // namespace qm::surface
