#pragma once
// Writing one finished export file. Every export writer ends this way: the whole text is composed
// first and replaces the file atomically, so a failure leaves the reason and the earlier file.

#include "qm/Expected.h"

#include <QString>

#include <string_view>

namespace qm::surface {

// The system's reason when the file cannot be written whole; the file of that name then keeps
// what it held.
Expected<void> writeOutputFile(const QString &path, std::string_view bytes);

} // namespace qm::surface
