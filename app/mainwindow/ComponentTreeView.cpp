#include "mainwindow/ComponentTreeView.h"

#include "catalogue/ComponentTree.h"
#include "mainwindow/NodeDetails.h"
#include "windowkit/Pictures.h"

#include "qm/AsciiCase.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

#include <algorithm>
#include <set>

namespace qm::ui {

namespace {

constexpr int KeyRole = Qt::UserRole;

// A control or a type library, as opposed to a branch or a branch's placeholder.
bool isComponent(const ComponentNode &node) {
    std::int32_t kind = 0, count = 0;
    GetTagDetails(node, kind, count);
    return kind == nodekind::Control || kind == nodekind::TypeLibrary;
}

// Check boxes that stay visible on a dark desktop theme: the common styles outline them in a
// shade of the window colour, which on a dark window is all but black on black. On a dark base
// the outline is drawn from a light window colour instead; a light theme is left as it is.
class LegibleCheckBoxes : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override {
        // An item view's check is drawn as a check box (PE_IndicatorCheckBox) by the common styles.
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (element == PE_IndicatorCheckBox && button && button->palette.color(QPalette::Base).lightness() < 128) {
            QStyleOptionButton lighter = *button;
            lighter.palette.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
            QProxyStyle::drawPrimitive(element, &lighter, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// Sets a flag for the length of a scope, so that the view's own changes raise no model updates.
class Syncing {
public:
    // Keeps the earlier value, so a guard nested inside another leaves the flag set until the
    // outer one ends.
    explicit Syncing(bool &flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~Syncing() { flag_ = previous_; }
    Syncing(const Syncing &) = delete;
    Syncing &operator=(const Syncing &) = delete;

private:
    bool &flag_;
    bool previous_;
};

} // namespace

ComponentTreeView::ComponentTreeView(ComponentNodes &nodes, QWidget *parent) : QTreeWidget(parent), nodes_(nodes) {
    setObjectName(QStringLiteral("trwObjects"));
    setAccessibleName(QStringLiteral("Components"));
    auto *style = new LegibleCheckBoxes(QApplication::style()->name());
    style->setParent(this);
    setStyle(style);
    setColumnCount(1);
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    header()->setStretchLastSection(true);

    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (syncing_) return;
        if (ComponentNode *node = nodeOf(item); node && onExpand) onExpand(*node);
    });
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (syncing_) return;
        if (ComponentNode *node = nodeOf(item)) node->checked = item->checkState(0) == Qt::Checked;
    });
    // A click on a node, and moving to a node with the keyboard, both show its details.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) {
        if (ComponentNode *node = nodeOf(item); node && onNodeClick) onNodeClick(*node);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        if (syncing_ || !item) return;
        if (ComponentNode *node = nodeOf(item); node && onNodeClick) onNodeClick(*node);
    });
}

void ComponentTreeView::keyPressEvent(QKeyEvent *event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool typing = lastTyped_.isValid() && lastTyped_.elapsed() < QApplication::keyboardInputInterval();
    if (plain && event->key() == Qt::Key_Space && typing) {
        keyboardSearch(QStringLiteral(" "));
        lastTyped_.start();
        event->accept();
        return;
    }
    const QString text = event->text();
    if (plain && !text.isEmpty() && text.front().isPrint() && !text.front().isSpace()) lastTyped_.start();
    else lastTyped_.invalidate();
    QTreeWidget::keyPressEvent(event);
}

const QIcon &ComponentTreeView::icon(const std::string &key) {
    // Pictures are looked up once per key, and an empty key caches a null icon. Map entries stay
    // put when others are added, so the returned reference remains valid.
    auto found = icons_.find(key);
    if (found == icons_.end())
        found = icons_.emplace(key, key.empty() ? QIcon() : pictures::picture(QString::fromStdString(key))).first;
    return found->second;
}

QTreeWidgetItem *ComponentTreeView::makeItem(const ComponentNode &node, bool nameRepeats) {
    auto *item = new QTreeWidgetItem;
    QString shown = QString::fromStdString(node.text);
    // Thirty registrations of one library share its name: the version and the file tell them apart.
    if (nameRepeats) {
        const NodeIdentity identity = nodeIdentity(node);
        QStringList facts;
        if (!identity.version.empty()) facts << QString::fromStdString(identity.version);
        if (!identity.file.empty()) {
            // Only the file's own name: registrations are Windows paths as often as ours.
            const QString file = QString::fromStdString(identity.file);
            facts << file.mid(
                static_cast<int>(std::max(file.lastIndexOf(QLatin1Char('/')), file.lastIndexOf(QLatin1Char('\\')))) +
                1);
        }
        if (!facts.isEmpty()) shown += QStringLiteral(" (") + facts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    item->setText(0, shown);
    item->setToolTip(0, shown);
    item->setData(0, KeyRole, QString::fromStdString(node.key));
    item->setIcon(0, icon(node.image));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, node.checked ? Qt::Checked : Qt::Unchecked);
    items_[lowerAscii(node.key)] = item;
    return item;
}

void ComponentTreeView::addChildren(QTreeWidgetItem &item, const ComponentNode &node) {
    QList<QTreeWidgetItem *> children;
    children.reserve(static_cast<qsizetype>(node.children.size()));
    std::set<std::string> seen, repeated;
    for (const auto &child : node.children)
        if (!seen.insert(lowerAscii(child->text)).second) repeated.insert(lowerAscii(child->text));
    for (const auto &child : node.children) {
        QTreeWidgetItem *childItem = makeItem(*child, repeated.count(lowerAscii(child->text)) != 0);
        addChildren(*childItem, *child);
        children.append(childItem);
    }
    item.addChildren(children);
}

void ComponentTreeView::rebuild() {
    Syncing syncing(syncing_);
    clear();
    items_.clear();
    searchTexts_.clear();
    for (const auto &root : nodes_.roots()) {
        QTreeWidgetItem *item = makeItem(*root);
        addChildren(*item, *root);
        addTopLevelItem(item);
    }
}

void ComponentTreeView::rebuildChildren(const ComponentNode &node) {
    QTreeWidgetItem *item = itemOf(node.key);
    if (!item) return;
    Syncing syncing(syncing_);
    const bool open = item->isExpanded();
    // Forget the keys of the items that go, then let them go.
    std::function<void(QTreeWidgetItem *)> forget = [&](QTreeWidgetItem *gone) {
        for (int i = 0; i < gone->childCount(); ++i) {
            QTreeWidgetItem *child = gone->child(i);
            items_.erase(lowerAscii(child->data(0, KeyRole).toString().toStdString()));
            forget(child);
        }
    };
    forget(item);
    searchTexts_.clear();
    qDeleteAll(item->takeChildren());
    setUpdatesEnabled(false);
    addChildren(*item, node);
    setUpdatesEnabled(true);
    item->setExpanded(open);
}

void ComponentTreeView::syncChecks() {
    Syncing syncing(syncing_);
    nodes_.forEach([this](ComponentNode &node) {
        if (QTreeWidgetItem *item = itemOf(node.key))
            item->setCheckState(0, node.checked ? Qt::Checked : Qt::Unchecked);
    });
}

const QString &ComponentTreeView::searchText(const ComponentNode &node) {
    const std::string key = lowerAscii(node.key);
    auto found = searchTexts_.find(key);
    if (found == searchTexts_.end()) {
        const NodeIdentity identity = nodeIdentity(node);
        const QString text = QStringList{QString::fromStdString(node.text), QString::fromStdString(identity.file),
                                         QString::fromStdString(identity.identifier)}
                                 .join(QLatin1Char('\n'))
                                 .toCaseFolded();
        found = searchTexts_.emplace(key, text).first;
    }
    return found->second;
}

int ComponentTreeView::applyFilter(const QString &text) {
    Syncing syncing(syncing_);
    const QString wanted = text.trimmed().toCaseFolded();
    int matches = 0;
    // A branch shows when it or anything below it matches; the branches are never hidden.
    std::function<bool(QTreeWidgetItem *)> filter = [&](QTreeWidgetItem *item) {
        bool below = false;
        for (int i = 0; i < item->childCount(); ++i) below = filter(item->child(i)) || below;
        const ComponentNode *node = nodeOf(item);
        const bool component = node && isComponent(*node);
        const bool own = component && (wanted.isEmpty() || searchText(*node).contains(wanted));
        if (own) ++matches;
        // Without a filter everything shows; with one, the matches, what leads to them, and the
        // branches at the top.
        const bool shown = wanted.isEmpty() || own || below || !item->parent();
        item->setHidden(!shown);
        if (below && !wanted.isEmpty()) item->setExpanded(true);
        return own || below;
    };
    setUpdatesEnabled(false);
    for (int i = 0; i < topLevelItemCount(); ++i) filter(topLevelItem(i));
    setUpdatesEnabled(true);
    if (QTreeWidgetItem *current = currentItem(); current && current->isHidden()) setCurrentItem(nullptr);
    return matches;
}

int ComponentTreeView::componentCount() const {
    int count = 0;
    nodes_.forEach([&](ComponentNode &node) {
        if (isComponent(node)) ++count;
    });
    return count;
}

ComponentNode *ComponentTreeView::nodeOf(const QTreeWidgetItem *item) const {
    if (!item) return nullptr;
    return nodes_.Item(item->data(0, KeyRole).toString().toStdString());
}

QTreeWidgetItem *ComponentTreeView::itemOf(const std::string &key) const {
    const auto found = items_.find(lowerAscii(key));
    return found == items_.end() ? nullptr : found->second;
}

} // namespace qm::ui
