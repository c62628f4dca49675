#pragma once
// Pennacor, the hyperlink label of the Tessavel library: a caption (or, in the Graphical style, a
// picture) that hands its URL to the desktop when clicked, so that a web address opens in the
// browser and a "mailto:" address in the mail program.
//
// Use it on information windows (splash, about box, error report) for an address the user may
// follow; it opens nothing itself, the desktop's handler does. Set its properties once when the
// window is built, or load them from a PropertyBag; the control sizes itself to its caption or
// picture, so give it a fixed place rather than a stretching one in a layout.
//
// Qt properties carry the names of the automation interface (BackColor, Caption, URL, ...; the
// list with dispatch identifiers is PennacorMembers.h). Events are Qt signals of the same names.
// Connect HyperJump with `qOverload<bool &>(&Pennacor::HyperJump)` and a direct connection:
// the handler cancels the jump by setting its argument to true. Setters tell the host through
// propertyChanged, naming the property as the saved properties do.
//
// The control takes keyboard focus with Tab and follows its link on Enter, Return or Space;
// accessibility tools see it as a link named by its caption, with a press action.

#include "qm/linklabel/OleColor.h"
#include "qm/linklabel/TessavelExport.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

class QLabel;

namespace qm::linklabel {

class PropertyBag;
class PennacorAccessible;

class TESSAVEL_EXPORT Pennacor : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qm::linklabel::OleColor BackColor READ backColor WRITE setBackColor)
    Q_PROPERTY(BackStyles BackStyle READ backStyle WRITE setBackStyle)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(qm::linklabel::OleColor ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(QFont Font READ font WRITE setFont)
    Q_PROPERTY(bool Hover READ isHover WRITE setHover)
    Q_PROPERTY(qm::linklabel::OleColor LinkColor READ linkColor WRITE setLinkColor)
    Q_PROPERTY(QPixmap Picture READ picture WRITE setPicture)
    Q_PROPERTY(Styles Style READ displayStyle WRITE setDisplayStyle)
    Q_PROPERTY(QString URL READ url WRITE setUrl)
    Q_PROPERTY(int ScaleHeight READ scaleHeight)
    Q_PROPERTY(int ScaleWidth READ scaleWidth)

public:
    enum class BackStyles { Transparent = 0, Opaque = 1 };
    Q_ENUM(BackStyles)
    enum class Styles { Standard = 0, Graphical = 1 };
    Q_ENUM(Styles)

    // A new instance as a host places it: the default properties, the host's font, and the
    // instance name as caption.
    explicit Pennacor(QWidget *parent = nullptr);
    explicit Pennacor(const QString &instanceName, QWidget *parent = nullptr);
    ~Pennacor() override;

    OleColor backColor() const { return backColor_; }
    void setBackColor(OleColor color);
    BackStyles backStyle() const { return backStyle_; }
    // Raises qm::Failure 380 for a value that is not a BackStyles member, and keeps the old one.
    void setBackStyle(BackStyles backStyle);
    QString caption() const;
    void setCaption(const QString &caption);
    OleColor foreColor() const { return foreColor_; }
    void setForeColor(OleColor color);
    // True: the caption looks like plain text until the mouse is over it; false: always a link.
    bool isHover() const { return hover_; }
    void setHover(bool hover);
    OleColor linkColor() const { return linkColor_; }
    void setLinkColor(OleColor color);
    // The user's picture; a null pixmap means none, and the built-in picture shows instead.
    QPixmap picture() const { return picture_; }
    void setPicture(const QPixmap &picture);
    Styles displayStyle() const { return style_; }
    // Raises qm::Failure 380 for a value that is not a Styles member, and keeps the old one.
    void setDisplayStyle(Styles style);
    // The address handed to the desktop; empty disables the jump.
    QString url() const { return url_; }
    void setUrl(const QString &url);
    // The inner size in twips at the screen's resolution, rounded.
    int scaleHeight() const;
    int scaleWidth() const;

    // Asks the desktop to open `URL`. Returns 0 at once for an empty address, otherwise a result
    // above 32 when the desktop's handler started and 32 or less when it could not.
    Q_INVOKABLE int HyperJump(const QString &URL);
    // Redraws in the current state: link colour and underline when hovered or not in hover mode.
    Q_INVOKABLE void Refresh();

    // Persistence through the host's bag, with the names and defaults of the saved properties.
    // Reading raises qm::Failure 380 for an illegal "BackStyle" or "Style".
    void initProperties();
    void readProperties(const PropertyBag &bag);
    void writeProperties(PropertyBag &bag) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void Click();
    void HyperJump(bool &Cancel);
    void Change();
    void Resize();
    // A property was set; `name` as in the saved properties ("Caption", "URL", ...).
    void propertyChanged(const QString &name);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class PennacorAccessible;
    class BusyScope;

    void create();
    void layOut();
    void showPicture();
    void applyBackground();
    void followLink();
    void releaseOverCaption();
    void setHot(bool hot);
    QFont hostFont() const;
    QPalette hostPalette() const;

    QLabel *label_ = nullptr; // Label1: the caption, sized to its text
    QLabel *image_ = nullptr; // Image1: the picture
    QPixmap defaultPicture_;
    QPixmap picture_;
    QString url_;
    OleColor backColor_ = olecolor::ButtonFace;
    OleColor foreColor_ = olecolor::ButtonText;
    OleColor linkColor_ = olecolor::Blue;
    BackStyles backStyle_ = BackStyles::Opaque;
    Styles style_ = Styles::Standard;
    bool hover_ = true;
    bool busy_ = false;
    bool hot_ = false;
    bool pressed_ = false;
};

} // namespace qm::linklabel
