/*
 * Mirrors a node collection as checkable tree items, tied together by key text instead of
 * pointers: an item carries its node's key, and items_ leads from the folded key back to the item.
 * User events pass through nodeOf and end in the node's checked field or in the onExpand and
 * onNodeClick callbacks. Changes in the other direction come through rebuild, rebuildChildren and
 * syncChecks, which hold a Syncing guard meanwhile. The collection is held by reference, so it has
 * to outlive the view.
 */
#include "mainwindow/ComponentTreeView.h"

#include "catalogue/ComponentTree.h"
#include "windowkit/Pictures.h"

#include "qm/AsciiCase.h"

#include <QHeaderView>

namespace qm::ui {

namespace {

constexpr int KeyRole = Qt::UserRole;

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
        // setCheckState raises itemChanged too, so without this test a change made by the view
        // would be written back as if the user had ticked it.
        if (syncing_) return;
        if (ComponentNode *node = nodeOf(item)) node->checked = item->checkState(0) == Qt::Checked;
    });
    // A click on a node, and moving to a node with the keyboard, both show its details.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) {
        // A mouse click on a node that is not yet current raises both this signal and
        // currentItemChanged, so onNodeClick can run twice for it.
        if (ComponentNode *node = nodeOf(item); node && onNodeClick) onNodeClick(*node);
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        if (syncing_ || !item) return;
        if (ComponentNode *node = nodeOf(item); node && onNodeClick) onNodeClick(*node);
    });
}

const QIcon &ComponentTreeView::icon(const std::string &key) {
    // Pictures are looked up once per key, and an empty key caches a null icon. Map entries stay
    // put when others are added, so the returned reference remains valid.
    auto found = icons_.find(key);
    if (found == icons_.end())
        found = icons_.emplace(key, key.empty() ? QIcon() : pictures::picture(QString::fromStdString(key))).first;
    return found->second;
}

QTreeWidgetItem *ComponentTreeView::makeItem(const ComponentNode &node) {
    auto *item = new QTreeWidgetItem;
    item->setText(0, QString::fromStdString(node.text));
    item->setData(0, KeyRole, QString::fromStdString(node.key));
    item->setIcon(0, icon(node.image));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, node.checked ? Qt::Checked : Qt::Unchecked);
    // The map does not own the item. Keys that differ only in case share one entry, and the item
    // made last holds it.
    items_[lowerAscii(node.key)] = item;
    return item;
}

void ComponentTreeView::addChildren(QTreeWidgetItem &item, const ComponentNode &node) {
    QList<QTreeWidgetItem *> children;
    children.reserve(static_cast<qsizetype>(node.children.size()));
    for (const auto &child : node.children) {
        QTreeWidgetItem *childItem = makeItem(*child);
        addChildren(*childItem, *child);
        children.append(childItem);
    }
    // Attached in one call after the subtrees are complete, so a shown tree gets one insertion per
    // parent.
    item.addChildren(children);
}

void ComponentTreeView::rebuild() {
    Syncing syncing(syncing_);
    clear();
    // clear() has just deleted the items, so the pointers here are dangling until this line drops
    // them.
    items_.clear();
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
    // Read before the children go, because an item without children cannot hold its open state
    // reliably.
    const bool open = item->isExpanded();
    // Forget the keys of the items that go, then let them go.
    std::function<void(QTreeWidgetItem *)> forget = [&](QTreeWidgetItem *gone) {
        for (int i = 0; i < gone->childCount(); ++i) {
            QTreeWidgetItem *child = gone->child(i);
            items_.erase(lowerAscii(child->data(0, KeyRole).toString().toStdString()));
            forget(child);
        }
    };
    // The keys are read from the items themselves, so this must precede their deletion. Only
    // descendants are forgotten; the item itself stays registered.
    forget(item);
    qDeleteAll(item->takeChildren());
    setUpdatesEnabled(false);
    addChildren(*item, node);
    setUpdatesEnabled(true);
    // The guard is still in force, so reopening the item does not call onExpand again.
    item->setExpanded(open);
}

void ComponentTreeView::syncChecks() {
    Syncing syncing(syncing_);
    nodes_.forEach([this](ComponentNode &node) {
        if (QTreeWidgetItem *item = itemOf(node.key))
            item->setCheckState(0, node.checked ? Qt::Checked : Qt::Unchecked);
    });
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
