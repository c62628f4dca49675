/*
 * Converts a variant's number to a signed 64-bit integer, giving 0 for other kinds.
 */
#include "qm/typelib/Model.h"

#include <cmath>

namespace qm::typelib {

std::int64_t Variant::asInt64() const {
    if (auto i = std::get_if<std::int64_t>(&value)) return *i;
    if (auto u = std::get_if<std::uint64_t>(&value)) return static_cast<std::int64_t>(*u);
    if (auto d = std::get_if<double>(&value)) {
        // Casting NaN or a double beyond the int64 range, about 9.22e18, is undefined.
        if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18) return 0;
        return static_cast<std::int64_t>(std::nearbyint(*d)); // default rounding: half to even
    }
    return 0;
}

} // namespace qm::typelib
