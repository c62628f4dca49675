#pragma once
// The measuring systems of the margins: "in" and "cm", what each allows at most and the factors
// that carry a margin into the other. The factors are rounded ones, so a margin converted there
// and back drifts slightly (0.5 in → 1.27 cm → 0.50038 in); that is how margins have always been
// converted, and the saved values depend on it.

#include "qm/AsciiCase.h"

#include <string>

namespace qm::options::windows {

inline constexpr double MaxMarginInches = 5;
inline constexpr double MaxMarginCentimetres = 12.7;
inline constexpr double CentimetresPerInch = 2.54;
inline constexpr double InchesPerCentimetre = 0.394;
inline constexpr double MarginIncrement = 0.01;
inline constexpr int MarginDecimals = 2;

// Either "in" or "cm"; a system in any other case is compared ignoring case.
inline bool isInches(const std::string &system) { return equalsIgnoringAsciiCase(system, "in"); }

inline double maxMarginFor(const std::string &system) {
    return isInches(system) ? MaxMarginInches : MaxMarginCentimetres;
}
// The factor that turns a margin of the other system into one of `newSystem`.
inline double conversionFactorTo(const std::string &newSystem) {
    return isInches(newSystem) ? InchesPerCentimetre : CentimetresPerInch;
}

} // namespace qm::options::windows
