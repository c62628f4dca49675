#pragma once

#include <qm/surface/PageModel.h>

#include <QString>

#include <vector>

namespace qm::surface {

// Pages as plain text: one line of text per paragraph, a form feed between pages. False, with
// the reason in `error`, when the file cannot be written.
bool writePlainText(const std::vector<Page> &pages, const QString &path, QString *error);

} // namespace qm::surface
