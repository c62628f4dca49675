/*
 * Turns a constant's variant into Basic-style text, choosing the conversion by its type tag.
 * Integers are written directly, while floating, currency and date values go through helpers that
 * share no state. A date outside the range the calendar arithmetic accepts falls back to floating
 * text, and a tag with no case here gives nullopt.
 */
#include "engine/VariantText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qm::engine {
namespace {

using namespace qm::typelib;

// Basic prints floating values with up to 7 (single) or 15 (double) significant digits.
std::string floatText(double value, int digits) {
    char text[40];
    std::snprintf(text, sizeof text, "%.*G", digits, value);
    return text;
}

// `scaled` counts ten-thousandths, so -12500 gives "-1.25" and 20000 gives "2".
std::string currencyText(std::int64_t scaled) {
    const bool negative = scaled < 0;
    // Negating as unsigned keeps the lowest 64-bit value defined, where signed negation would
    // overflow.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    std::string text = std::to_string(magnitude / 10000);
    // Adding 10000 and dropping the leading 1 keeps zeros after the point: 500 gives "0500", then
    // "05".
    std::string fraction = std::to_string(10000 + magnitude % 10000).substr(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return negative ? "-" + text : text;
}

// Days since 30 December 1899 (and the fraction of a day), as month/day/year and clock time.
std::string dateText(double serial) {
    if (!std::isfinite(serial) || std::fabs(serial) > 3e6) return floatText(serial, 15);
    double days = std::trunc(serial);
    // The fraction counts forward even for negative serials: -1.25 is 6 AM on day -1.
    double fraction = std::fabs(serial - days);
    // Civil date from a day count (the era-based algorithm); 1899-12-30 is 25569 days before
    // 1970-01-01, and the algorithm counts from 0000-03-01, 719468 days before that.
    const long z = static_cast<long>(days) - 25569L + 719468L;
    // Floors the quotient, so that days before the counting start still give a `doe` of 0 or more.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long year = yoe + era * 400;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March, which puts the leap day last. Serial 1 gives doy 305, mp 9 and day
    // 31, hence 12/31/1899.
    const long mp = (5 * doy + 2) / 153;
    const long day = doy - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    if (month <= 2) ++year;

    long seconds = std::lround(fraction * 86400.0);
    // A fraction such as 0.999999 rounds up to 86400; it is held at 11:59:59 PM because the date
    // is already fixed.
    if (seconds >= 86400) seconds = 86399;
    const long hour = seconds / 3600, minute = seconds / 60 % 60, second = seconds % 60;
    char date[64], time[64];
    std::snprintf(date, sizeof date, "%ld/%ld/%ld", month, day, year);
    std::snprintf(time, sizeof time, "%ld:%02ld:%02ld %s", hour % 12 == 0 ? 12 : hour % 12, minute, second,
                  hour < 12 ? "AM" : "PM");
    if (days == 0) return time; // Basic shows a date of day 0 as its time alone
    if (seconds == 0) return date;
    return std::string(date) + " " + time;
}

} // namespace

std::optional<std::string> numberText(const Variant &value) {
    switch (value.vt) {
    case vt::I1:
    case vt::I2:
    case vt::I4:
    case vt::I8:
    case vt::Int:
    case vt::UI1:
    case vt::UI2:
    case vt::UI4:
    case vt::UI8:
    case vt::UInt:
        if (auto u = std::get_if<std::uint64_t>(&value.value)) return std::to_string(*u);
        return std::to_string(value.asInt64());
    case vt::Decimal: return std::to_string(value.asInt64());
    case vt::R4: {
        auto d = std::get_if<double>(&value.value);
        return floatText(d ? *d : 0.0, 7);
    }
    case vt::R8: {
        auto d = std::get_if<double>(&value.value);
        return floatText(d ? *d : 0.0, 15);
    }
    case vt::Cy: return currencyText(value.asInt64());
    case vt::Date: {
        auto d = std::get_if<double>(&value.value);
        return dateText(d ? *d : 0.0);
    }
    case vt::Bool: return value.asInt64() != 0 ? "True" : "False";
    default: return std::nullopt;
    }
}

} // namespace qm::engine
