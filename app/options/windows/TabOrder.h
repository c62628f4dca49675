#pragma once
// The keyboard order of the controls a dialog shows: listed controls are enabled and chained in
// list order, and the focus goes to the first of them, or, when the list starts with option
// buttons, to the ticked one among those leading buttons.

#include <QPointer>
#include <QWidget>

#include <vector>

namespace qm::options::windows {

class clsTabOrder {
public:
    clsTabOrder() = default;
    ~clsTabOrder() { Clear(); }
    clsTabOrder(const clsTabOrder &) = delete;
    clsTabOrder &operator=(const clsTabOrder &) = delete;

    void Add(QWidget *control);
    void Clear() { controls_.clear(); }
    void SetTabOrder();

private:
    std::vector<QPointer<QWidget>> controls_;
};

} // namespace qm::options::windows
