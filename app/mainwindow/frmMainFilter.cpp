// The main window's filter above the component tree: Ctrl+F, then part of a component's name,
// file or GUID shows just the components that hold it, and how many they are.

#include "mainwindow/frmMain.h"

#include "catalogue/ComponentTree.h"
#include "mainwindow/ComponentTreeView.h"
#include "mainwindow/MainState.h"

#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTreeWidgetItemIterator>

namespace qm::ui {

void frmMain::buildFilter() {
    txtFilter_ = new QLineEdit(picLeft_);
    txtFilter_->setObjectName(QStringLiteral("txtFilter"));
    txtFilter_->setPlaceholderText(QStringLiteral("Find by name, file or GUID (Ctrl+F)"));
    txtFilter_->setAccessibleName(QStringLiteral("Find a component"));
    txtFilter_->setClearButtonEnabled(true);
    lblFilterCount_ = new QLabel(picLeft_);
    lblFilterCount_->setObjectName(QStringLiteral("lblFilterCount"));
    lblFilterCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(txtFilter_, &QLineEdit::textChanged, this, [this](const QString &text) { applyTreeFilter(text); });
    // Enter goes on to the matches, where Space ticks one.
    connect(txtFilter_, &QLineEdit::returnPressed, this, [this] { goToFirstMatch(); });
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        txtFilter_->setFocus();
        txtFilter_->selectAll();
    });
    txtFilter_->installEventFilter(this);
}

void frmMain::goToFirstMatch() {
    trwObjects_->setFocus();
    if (txtFilter_->text().trimmed().isEmpty()) return;
    for (QTreeWidgetItemIterator it(trwObjects_, QTreeWidgetItemIterator::NotHidden); *it; ++it) {
        if ((*it)->parent()) {
            trwObjects_->setCurrentItem(*it);
            return;
        }
    }
}

void frmMain::applyTreeFilter(const QString &text) {
    if (TreeLoading) return;
    // What the filter finds must be in the tree: the branches fill as if opened.
    if (!text.trimmed().isEmpty()) {
        for (const auto &root : context_.nodes.roots()) {
            std::int32_t kind = 0, count = 0;
            GetTagDetails(*root, kind, count);
            if (kind == nodekind::ControlsUnfilled || kind == nodekind::TypeLibrariesUnfilled) trwObjects_Expand(*root);
        }
    }
    const int matches = trwObjects_->applyFilter(text);
    lblFilterCount_->setText(text.trimmed().isEmpty()
                                 ? QString()
                                 : QStringLiteral("%1 of %2").arg(matches).arg(trwObjects_->componentCount()));
    Form_Resize();
}

} // namespace qm::ui
