#pragma once

#include <qm/surface/PageModel.h>

#include "qm/Expected.h"

#include <QString>

#include <vector>

namespace qm::surface {

// Pages as plain text: one line of text per paragraph, a form feed between pages; the reason
// when the file cannot be written.
Expected<void> writePlainText(const std::vector<Page> &pages, const QString &path);

} // namespace qm::surface
