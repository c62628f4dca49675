#pragma once
// The component tree trwObjects: a tree with check boxes that shows the node collection of the
// component tree model and writes the user's ticks back into it. The model stays the truth: the
// view is rebuilt from it whenever the model's nodes change.

#include <QElapsedTimer>
#include <QIcon>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <string>

namespace qm::ui {

class ComponentNodes;
struct ComponentNode;

class ComponentTreeView : public QTreeWidget {
public:
    ComponentTreeView(ComponentNodes &nodes, QWidget *parent = nullptr);

    // Every item afresh from the model.
    void rebuild();
    // The items under `node` afresh (after the model filled or emptied it), keeping it open.
    void rebuildChildren(const ComponentNode &node);
    // The check boxes as the model has them.
    void syncChecks();

    // Shows only the components whose name, file or identifier holds `text` (ignoring case), with
    // the branches above them open; "" shows every node again. Returns how many match.
    int applyFilter(const QString &text);
    // How many components (nodes below a branch) the tree holds.
    int componentCount() const;

    ComponentNode *nodeOf(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *itemOf(const std::string &key) const;

    // The tree's events, with the model's node.
    std::function<void(ComponentNode &)> onExpand;
    std::function<void(ComponentNode &)> onNodeClick;

protected:
    // Space within a name typed to find an entry goes on with the name instead of ticking.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTreeWidgetItem *makeItem(const ComponentNode &node, bool nameRepeats = false);
    // The name, file and identifier of a node in lower case, read once per fill.
    const QString &searchText(const ComponentNode &node);
    void addChildren(QTreeWidgetItem &item, const ComponentNode &node);
    const QIcon &icon(const std::string &key);

    ComponentNodes &nodes_;
    std::map<std::string, QTreeWidgetItem *> items_; // keys folded to lower case, as the model's
    std::map<std::string, QIcon> icons_;
    std::map<std::string, QString> searchTexts_; // by folded key, as items_
    bool syncing_ = false;
    QElapsedTimer lastTyped_; // the last letter typed to find an entry
};

} // namespace qm::ui
