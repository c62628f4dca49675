#pragma once
// A constant's value as text, by the standard conversions of Basic: numbers in decimal,
// Booleans as True or False, dates in month/day/year form.

#include "qm/typelib/Model.h"

#include <optional>
#include <string>

namespace qm::engine {

// The text of an integral, floating, currency, date, Boolean or decimal value; nullopt for
// values that are not numbers of any kind.
std::optional<std::string> numberText(const typelib::Variant &value);

} // namespace qm::engine
