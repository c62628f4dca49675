// The main window's component tree: loading it, opening its branches and showing a clicked
// node's registry details in the details list.

#include "mainwindow/frmMain.h"

#include "catalogue/ComponentTree.h"
#include "common/ProcedureTrace.h"
#include "mainwindow/ComponentTreeView.h"
#include "mainwindow/NodeDetails.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include <algorithm>

namespace qm::ui {

namespace {

// Names the module in the ProcedureTrace objects that the two tree handlers below create.
constexpr const char *Module = "frmMain";

} // namespace

// The ui:: prefix is needed: inside this method the plain name would find the method itself and
// not the free function that fills the nodes. Events are processed before the load so that the
// wait window can paint, because the load then holds this thread. The view is rebuilt after the
// nodes are in.
void frmMain::LoadComponentTree() {
    showPleaseWait(QStringLiteral("Loading objects. Please Wait..."));
    QApplication::processEvents();
    setBusyPointer(true);
    ui::LoadComponentTree(context_.nodes);
    trwObjects_->rebuild();
    MsgBar(QString());
    setBusyPointer(false);
    hidePleaseWait();
}

// Fills a branch when it is opened. A node whose kind is not one of the two unfilled ones returns
// before the wait window is shown.
void frmMain::trwObjects_Expand(ComponentNode &node) {
    ProcedureTrace trace(Module, "trwObjects_Expand");
    runReported(trace, [&] {
        std::int32_t kind = 0, count = 0;
        GetTagDetails(node, kind, count);
        if (kind != nodekind::ControlsUnfilled && kind != nodekind::TypeLibrariesUnfilled) return;
        showPleaseWait(lblPleaseWait_->text());
        // Handed to the fill functions so that they can report progress in the message bar; it
        // captures this window and is used within this call.
        const TreeStatus status = [this](const std::string &text) { MsgBar(QString::fromStdString(text)); };
        setBusyPointer(true);
        if (kind == nodekind::ControlsUnfilled) {
            trace.Stage("Load controls");
            MsgBar(QStringLiteral("Load Controls. Please wait..."));
            FillControls(context_.nodes, node, status);
        } else {
            trace.Stage("Load type libraries");
            MsgBar(QStringLiteral("Load References/TypeLibraries. Please wait..."));
            FillTypeLibraries(context_.nodes, node, status);
        }
        // Comes after the fill, so the view takes up the children just added under this node.
        trwObjects_->rebuildChildren(node);
        setBusyPointer(false);
        MsgBar(QString());
        hidePleaseWait();
    });
    // A failed fill still gives the tree back.
    setBusyPointer(false);
    // Runs after success and after the early return as well, so hiding must be harmless when no
    // wait window is up.
    hidePleaseWait();
}

// Sorting is switched off so that rows stay in the order they are added.
void frmMain::resetDetailColumns() {
    lvListView_->clear();
    lvListView_->setSortingEnabled(false);
    lvListView_->setColumnCount(2);
    lvListView_->setHeaderLabels({QStringLiteral("Keyword"), QStringLiteral("Value")});
    sizeDetailColumns();
}

void frmMain::sizeDetailColumns() {
    // The list's own inner width, not its viewport's: the viewport follows a new size only once the
    // list is laid out, and at start-up would squeeze the first heading to "Key".
    const int width = lvListView_->contentsRect().width();
    // Wide enough for its heading and its longest keyword ("InprocServer32"), whatever the width.
    const QFontMetrics metrics(lvListView_->font());
    const int keywords = metrics.horizontalAdvance(QStringLiteral("InprocServer32")) + 16;
    const int first = std::max(static_cast<int>(width * 0.2), keywords);
    lvListView_->setColumnWidth(0, first);
    lvListView_->setColumnWidth(1, std::max(0, width - first));
}

// The list is emptied before the kind is looked at, so a node that is neither a control nor a type
// library leaves it without rows.
void frmMain::trwObjects_NodeClick(ComponentNode &node) {
    ProcedureTrace trace(Module, "trwObjects_NodeClick");
    runReported(trace, [&] {
        std::int32_t kind = 0, count = 0;
        GetTagDetails(node, kind, count);
        resetDetailColumns();
        DetailRows rows;
        if (kind == nodekind::Control) {
            trace.Stage("Control details");
            lblObjectName_->setText(QString::fromStdString(node.text + " - Details"));
            rows = ControlDetails(catalogueRow(node));
        } else if (kind == nodekind::TypeLibrary) {
            trace.Stage("Type library details");
            lblObjectName_->setText(QString::fromStdString(node.text + " - Details"));
            rows = TypeLibraryDetails(catalogueRow(node));
        }
        // The list takes ownership of each item and deletes it on the next clear.
        for (const auto &[keyword, value] : rows)
            lvListView_->addTopLevelItem(
                new QTreeWidgetItem(QStringList{QString::fromStdString(keyword), QString::fromStdString(value)}));
    });
}

} // namespace qm::ui
