/*
 * Shows a hyperlink as a caption or a picture, held in two child labels of which layOut leaves one
 * visible, and opens its address on a click or key. Property setters store their value, then call
 * Refresh for colour and underline, layOut for size and mask, or applyBackground, and finish with
 * propertyChanged. Mouse moves set hot_, which Refresh turns into the link look. The busy_ flag is
 * shared by layout, loading and clicks, and keeps the event handlers from starting that work
 * again.
 */
#include "qm/linklabel/Pennacor.h"

#include "qm/Failure.h"
#include "qm/linklabel/PropertyBag.h"

#include "BuiltInImages.h"
#include "MRectMask.h"
#include "PennacorAccessible.h"
#include "ShellOpen.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <cmath>

namespace qm::linklabel {

namespace {

constexpr std::int32_t IllegalPropertyValue = 380;

// A number from a property bag or an automation caller can be cast to the enumeration without
// being one of its members, so this is tested before a value is stored.
bool isMember(Pennacor::BackStyles value) {
    return value == Pennacor::BackStyles::Transparent || value == Pennacor::BackStyles::Opaque;
}

bool isMember(Pennacor::Styles value) {
    return value == Pennacor::Styles::Standard || value == Pennacor::Styles::Graphical;
}

// Callers raise this before they change a field, so a refused value leaves the control as it was.
// The text names the property, as in "Pennacor.Style".
[[noreturn]] void raiseIllegalValue(const char *property) {
    throw Failure(IllegalPropertyValue, "Illegal Property Value", std::string("Pennacor.") + property);
}

// An inch is 1440 twips: at 96 dots per inch a pixel is 15, so 20 pixels give 300.
int toTwips(int pixels, qreal dotsPerInch) {
    return static_cast<int>(std::nearbyint(pixels * 1440.0 / dotsPerInch)); // halves to even
}

// The hourglass while the desktop starts its handler, whatever happens meanwhile.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so this push needs exactly one pop; a copied object
    // would pop twice.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

// While the control changes its own layout or handles a click, its own resize, show and hover
// handling must not run again; nested scopes keep the outer one's state.
class Pennacor::BusyScope {
public:
    explicit BusyScope(Pennacor &control) : control_(control), was_(control.busy_) { control_.busy_ = true; }
    ~BusyScope() { control_.busy_ = was_; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    Pennacor &control_;
    // A layOut called during a click finds true here and puts true back, so the control stays busy
    // until the click's own scope ends.
    bool was_;
};

Pennacor::Pennacor(QWidget *parent) : QWidget(parent) {
    create();
    initProperties();
}

Pennacor::Pennacor(const QString &instanceName, QWidget *parent) : QWidget(parent) {
    // The name must be set before initProperties, which takes it as the first caption.
    setObjectName(instanceName);
    create();
    initProperties();
}

Pennacor::~Pennacor() = default;

void Pennacor::create() {
    installPennacorAccessibility();
    setCursor(linkCursor());
    // Without tracking, moves arrive only while a button is held, and resting the pointer on the
    // caption would not make it hot.
    setMouseTracking(true);
    // The Tab key can focus the control; a mouse click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("Label1"));
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    for (QLabel *part : {label_, image_}) {
        // The control itself tracks the mouse over its whole rectangle.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        part->move(0, 0);
    }
    image_->hide();

    // Kept apart from picture_, so that clearing the picture can bring this one back without
    // drawing it again.
    defaultPicture_ = builtInPicture();
    image_->setPixmap(defaultPicture_);
    image_->adjustSize();
}

// Writes the fields directly instead of going through the setters, so a new control emits no
// propertyChanged for its defaults. The busy scope keeps setFont from laying out a half-prepared
// control; one layOut at the end does it.
void Pennacor::initProperties() {
    backColor_ = olecolor::ButtonFace;
    foreColor_ = olecolor::ButtonText;
    linkColor_ = olecolor::Blue;
    hover_ = true;
    style_ = Styles::Standard;
    picture_ = QPixmap();
    url_.clear();
    {
        BusyScope busy(*this);
        label_->setText(objectName());
        setFont(QFont()); // no font of its own, so it follows the host's
        backStyle_ = BackStyles::Opaque;
        applyBackground();
        showPicture();
    }
    Refresh();
    layOut();
}

void Pennacor::readProperties(const PropertyBag &bag) {
    const auto read = [&](const char *name, const QVariant &defaultValue) {
        return bag.ReadProperty(QString::fromLatin1(name), defaultValue);
    };
    const auto style = static_cast<Styles>(read("Style", 0).toInt());
    const auto backStyle = static_cast<BackStyles>(read("BackStyle", 1).toInt());
    // Both enumerations are checked before the first assignment, so a bad value in the bag does
    // not leave the control half loaded.
    if (!isMember(style)) raiseIllegalValue("Style");
    if (!isMember(backStyle)) raiseIllegalValue("BackStyle");

    backColor_ = read("BackColor", olecolor::ButtonFace).toUInt();
    foreColor_ = read("ForeColor", olecolor::ButtonText).toUInt();
    linkColor_ = read("LinkColor", olecolor::Blue).toUInt();
    hover_ = read("Hover", true).toBool();
    style_ = style;
    picture_ = read("Picture", QVariant()).value<QPixmap>();
    url_ = read("URL", QString()).toString();
    {
        BusyScope busy(*this);
        label_->setText(read("Caption", objectName()).toString());
        const QFont host = hostFont();
        const QFont font = read("Font", host).value<QFont>();
        setFont(font == host ? QFont() : font); // the host's font stays the host's to change
        backStyle_ = backStyle;
        applyBackground();
        setEnabled(read("Enabled", true).toBool());
    }
    showPicture();
    // Set directly rather than through setHot, since the Refresh that follows applies it.
    hot_ = false;
    Refresh();
    layOut();
}

// Every default given here equals the one readProperties falls back on. Change them in pairs, or a
// saved control may come back different.
void Pennacor::writeProperties(PropertyBag &bag) const {
    const auto write = [&](const char *name, const QVariant &value, const QVariant &defaultValue) {
        bag.WriteProperty(QString::fromLatin1(name), value, defaultValue);
    };
    write("Caption", caption(), objectName());
    write("Font", font(), hostFont());
    write("BackStyle", static_cast<int>(backStyle_), 1);
    write("Enabled", isEnabled(), true);
    write("BackColor", backColor_, olecolor::ButtonFace);
    write("ForeColor", foreColor_, olecolor::ButtonText);
    write("Hover", hover_, true);
    write("LinkColor", linkColor_, olecolor::Blue);
    write("Style", static_cast<int>(style_), 0);
    // A null picture_ means the built-in picture is showing; it is written as an empty value so
    // that the drawing is not saved as the user's own.
    write("Picture", picture_.isNull() ? QVariant() : QVariant(picture_), QVariant());
    write("URL", url_, QString());
}

void Pennacor::setBackColor(OleColor color) {
    backColor_ = color;
    applyBackground();
    Refresh();
    emit propertyChanged(QStringLiteral("BackColor"));
}

void Pennacor::setBackStyle(BackStyles backStyle) {
    if (!isMember(backStyle)) raiseIllegalValue("BackStyle");
    backStyle_ = backStyle;
    applyBackground();
    emit propertyChanged(QStringLiteral("BackStyle"));
}

QString Pennacor::caption() const { return label_->text(); }

void Pennacor::setCaption(const QString &caption) {
    label_->setText(caption);
    // Building and sending the event is worth doing only while an accessibility tool is listening.
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    // In the Graphical style the caption is hidden and the size does not depend on it. A later
    // switch to Standard measures the new text in layOut.
    if (style_ == Styles::Standard) {
        layOut();
        emit Change();
    }
    emit propertyChanged(QStringLiteral("Caption"));
}

void Pennacor::setForeColor(OleColor color) {
    foreColor_ = color;
    Refresh();
    emit propertyChanged(QStringLiteral("ForeColor"));
}

void Pennacor::setHover(bool hover) {
    hover_ = hover;
    Refresh();
    emit propertyChanged(QStringLiteral("Hover"));
}

void Pennacor::setLinkColor(OleColor color) {
    linkColor_ = color;
    Refresh();
    emit propertyChanged(QStringLiteral("LinkColor"));
}

void Pennacor::setPicture(const QPixmap &picture) {
    picture_ = picture;
    showPicture();
    // The counterpart of setCaption: in the Standard style the new picture waits, hidden, until
    // layOut shows it.
    if (style_ == Styles::Graphical) {
        layOut();
        emit Change();
    }
    emit propertyChanged(QStringLiteral("Picture"));
}

void Pennacor::setDisplayStyle(Styles style) {
    if (!isMember(style)) raiseIllegalValue("Style");
    if (style != style_) {
        style_ = style;
        // Mouse moves are ignored in the Graphical style, so a hot state carried across the switch
        // could outlast the pointer's visit.
        hot_ = false;
        layOut();
        Refresh();
    }
    // Sent even when the style was already the requested one, as the other setters do for an
    // unchanged value.
    emit propertyChanged(QStringLiteral("Style"));
}

// Nothing is redrawn, because the address is not displayed; the next mouse move or click reads the
// new one.
void Pennacor::setUrl(const QString &url) {
    url_ = url;
    emit propertyChanged(QStringLiteral("URL"));
}

int Pennacor::scaleHeight() const { return toTwips(contentsRect().height(), logicalDpiY()); }

int Pennacor::scaleWidth() const { return toTwips(contentsRect().width(), logicalDpiX()); }

// This overload opens the address. The signal of the same name, which takes a bool, is emitted by
// the click handlers before they call this one; a direct call skips it. An empty address gives 0
// and starts nothing.
int Pennacor::HyperJump(const QString &URL) {
    if (URL.isEmpty()) return 0;
    WaitCursor wait;
    return shellOpen(URL);
}

void Pennacor::Refresh() {
    BusyScope busy(*this);
    // The hidden caption's colour and underline are left as they are; setDisplayStyle calls
    // Refresh after a switch to bring them up to date.
    if (style_ == Styles::Graphical) {
        image_->update();
        return;
    }
    // With hover_ on, the caption has foreColor_ and no underline until hot_ is set, then
    // linkColor_ and an underline. With hover_ off it looks like a link regardless of hot_.
    const bool asLink = !hover_ || hot_;
    const QColor colour = toQColor(asLink ? linkColor_ : foreColor_, hostPalette());
    if (label_->palette().color(QPalette::WindowText) != colour) {
        QPalette palette; // only the text colour of its own; the rest follows the control
        palette.setColor(QPalette::WindowText, colour);
        label_->setPalette(palette);
    }
    if (label_->font().underline() != asLink) {
        QFont font; // only the underline of its own; the rest is the control's font
        font.setUnderline(asLink);
        label_->setFont(font);
    }
    label_->update();
}

// The shown label was fitted to its content by layOut, so its present size is the answer; with the
// Fixed policy a layout gives the control just that.
QSize Pennacor::sizeHint() const { return (style_ == Styles::Standard ? label_ : image_)->size(); }

// Fits the control to its visible label, whatever size it had before. Resizing here sends a resize
// event, and resizeEvent would call back into layOut if busy_ were not set.
void Pennacor::layOut() {
    {
        BusyScope busy(*this);
        QLabel *shown = style_ == Styles::Standard ? label_ : image_;
        QLabel *hidden = style_ == Styles::Standard ? image_ : label_;
        hidden->hide();
        shown->adjustSize();
        shown->show();
        resize(shown->size());
        // The size hint has changed with the label, and a surrounding layout must be told to ask
        // for it again.
        updateGeometry();
        // Both styles keep a full mask: the picture and a transparent caption respond alike.
        setMask(MRectMask::forSize(contentsRect().size()));
    }
    // Emitted after this scope has closed, so that a handler's own changes to the control are not
    // taken for part of this layout.
    emit Resize();
}

void Pennacor::showPicture() { image_->setPixmap(picture_.isNull() ? defaultPicture_ : picture_); }

void Pennacor::applyBackground() {
    QPalette palette = this->palette();
    // System colours are looked up in the host's palette, not in our own, whose Window entry this
    // line overwrites. After a red background, going back to the button face colour would
    // otherwise find red again.
    palette.setColor(QPalette::Window, toQColor(backColor_, hostPalette()));
    setPalette(palette);
    setAutoFillBackground(backStyle_ == BackStyles::Opaque);
    update();
}

// The path for keys, the accessibility press and clicks on a caption that is not hot. Handlers get
// the chance to cancel first, then the address opens, then Click follows, even after a cancel or
// with an empty address.
void Pennacor::followLink() {
    {
        BusyScope busy(*this);
        bool cancel = false;
        // The flag is passed by reference and read on the next line, so a handler must be
        // connected directly to have a say.
        emit HyperJump(cancel);
        if (!cancel) HyperJump(url_);
    }
    emit Click();
}

void Pennacor::releaseOverCaption() {
    {
        BusyScope busy(*this);
        bool cancel = false;
        emit HyperJump(cancel);
        if (!cancel) HyperJump(url_);
        // Unlike in followLink, Click runs while still busy, so a mouse move during the handler
        // cannot make the caption hot; the hot state ends afterwards.
        emit Click();
    }
    setHot(false);
}

void Pennacor::setHot(bool hot) {
    hot_ = hot;
    Refresh();
}

QFont Pennacor::hostFont() const { return parentWidget() ? parentWidget()->font() : QApplication::font(); }

QPalette Pennacor::hostPalette() const { return parentWidget() ? parentWidget()->palette() : QApplication::palette(); }

void Pennacor::changeEvent(QEvent *event) {
    switch (event->type()) {
    // Font and Enabled are QWidget's own properties: their setters are not ours, their change
    // events are. While busy the control is loading or laying out, and tells the host nothing.
    case QEvent::FontChange:
        if (label_ && !busy_) {
            layOut();
            Refresh();
            emit propertyChanged(QStringLiteral("Font"));
        }
        break;
    case QEvent::EnabledChange:
        // Done even while busy: a disabled widget gets no mouse moves, so nothing later would take
        // the link look away.
        if (label_ && !isEnabled() && hot_) setHot(false);
        if (label_ && !busy_) emit propertyChanged(QStringLiteral("Enabled"));
        break;
    default: break;
    }
    QWidget::changeEvent(event);
}

void Pennacor::showEvent(QShowEvent *event) {
    // The control may have been given its parent after construction, and system colours depend on
    // the parent's palette, so the text colour is worked out again.
    if (!busy_) Refresh();
    QWidget::showEvent(event);
}

void Pennacor::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A size set from outside does not last: a control with a 60 by 16 caption stretched to 200 by
    // 50 returns to 60 by 16.
    if (!busy_) layOut();
}

void Pennacor::paintEvent(QPaintEvent *) {
    // Qt fills the background and the child labels draw themselves, which leaves the focus frame.
    if (!hasFocus()) return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

void Pennacor::mouseMoveEvent(QMouseEvent *event) {
    if (style_ != Styles::Standard) return;
    // While a button is held Qt keeps sending moves from outside the widget, so the position has
    // to be tested.
    const bool inside = rect().contains(event->position().toPoint());
    if (hot_ && !inside && hover_) {
        setHot(false); // dragged off the caption with the button held
    } else if (!hot_ && inside && !busy_ && hover_ && !url_.isEmpty()) {
        // An empty address leads nowhere, so such a caption keeps its plain look.
        setHot(true);
    }
}

void Pennacor::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
}

void Pennacor::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    // Cleared before the position test, so that a press dragged out and released outside is
    // forgotten and not completed by a later release.
    pressed_ = false;
    if (!rect().contains(event->position().toPoint())) return;
    if (hot_ && style_ == Styles::Standard) releaseOverCaption();
    else followLink();
}

void Pennacor::leaveEvent(QEvent *event) {
    if (hot_ && hover_) setHot(false);
    QWidget::leaveEvent(event);
}

void Pennacor::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key down follows the link once. Repeats are still accepted below, or they
        // would travel on to the parent, where Return may press a dialog's default button.
        if (!event->isAutoRepeat()) followLink();
        event->accept();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

} // namespace qm::linklabel
