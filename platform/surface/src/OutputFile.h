#pragma once
// Writing one finished export file. Every export writer ends this way: the whole text is composed
// first, so a failure leaves the reason and no half-written file in doubt.

#include <QString>

#include <string_view>

namespace qm::surface {

// False with the reason in `error` (when given) when the file cannot be written whole.
bool writeOutputFile(const QString &path, std::string_view bytes, QString *error);

} // namespace qm::surface
