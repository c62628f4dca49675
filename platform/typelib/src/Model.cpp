#include "qm/typelib/Model.h"

#include <cmath>
#include <cctype>
#include <cstdio>

namespace qm::typelib {

bool Guid::isNull() const {
    for (auto b : bytes)
        if (b != 0) return false;
    return true;
}

std::string Guid::toString() const {
    // The first three fields are little-endian integers; the last eight bytes are kept in order.
    char text[39];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  bytes[3], bytes[2], bytes[1], bytes[0], bytes[5], bytes[4], bytes[7], bytes[6], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::optional<Guid> Guid::parse(const std::string &text) {
    std::string digits;
    for (char c : text) {
        if (c == '{' || c == '}' || c == '-') continue;
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        digits += c;
    }
    if (digits.size() != 32) return std::nullopt;
    auto byteAt = [&](std::size_t i) {
        return static_cast<std::uint8_t>(std::stoi(digits.substr(i * 2, 2), nullptr, 16));
    };
    Guid g;
    const std::size_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (std::size_t i = 0; i < 16; ++i) g.bytes[order[i]] = byteAt(i);
    return g;
}

std::int64_t Variant::asInt64() const {
    if (auto i = std::get_if<std::int64_t>(&value)) return *i;
    if (auto u = std::get_if<std::uint64_t>(&value)) return static_cast<std::int64_t>(*u);
    if (auto d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d) || std::fabs(*d) > 9.2e18) return 0;
        return static_cast<std::int64_t>(std::nearbyint(*d));   // default rounding: half to even
    }
    return 0;
}

} // namespace qm::typelib
