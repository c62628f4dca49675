#include "mainwindow/MainState.h"

namespace qm::ui {

bool TreeLoading = false;

} // namespace qm::ui
