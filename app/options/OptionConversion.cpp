#include "options/OptionConversion.h"

#include "common/ProcedureTrace.h"
#include "options/OptionModel.h"
#include "options/SettingsStore.h"
#include "qm/AsciiCase.h"
#include "qm/HexDigit.h"
#include "qm/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

namespace qm::options {

namespace {

// The errors Basic raises for the conversions below.
[[noreturn]] void typeMismatch() { throw Failure(13, "Type mismatch"); }
[[noreturn]] void overflow() { throw Failure(6, "Overflow"); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the range on the double, because casting one that does not fit an integer type is
// undefined behaviour. In the default rounding mode 2.5 gives 2 and 3.5 gives 4.
template <class Whole>
Whole roundTo(double number) {
    const double rounded = std::nearbyint(number);
    // The rounded number is tested, so for 16 bits 32767.4 fits and 32767.5 overflows. The negated
    // form also sends NaN to the error, since its comparisons are false.
    if (!(rounded >= std::numeric_limits<Whole>::min() && rounded <= std::numeric_limits<Whole>::max())) overflow();
    return static_cast<Whole>(rounded);
}

std::string defaultText(double number) { return numberText(number); }
std::string defaultText(std::int32_t number) { return std::to_string(number); }
std::string defaultText(std::int16_t number) { return std::to_string(number); }
std::string defaultText(bool flag) { return flag ? "True" : "False"; }

// A stored flag means what the store's own reading gives it (StringToBoolean: "-1", "1" and
// "True" are True); a text that is no flag word and no number ("maybe") means nothing at all.
bool toBoolean(const OptionValue &value) {
    if (const auto *flag = std::get_if<bool>(&value)) return *flag;
    const auto *text = std::get_if<std::string>(&value);
    if (!text) return toDouble(value) != 0;
    // Called only for its exception; the parsed number is dropped. "maybe" raises error 13 here,
    // before StringToBoolean sees it.
    if (!equalsIgnoringAsciiCase(*text, "True") && !equalsIgnoringAsciiCase(*text, "False")) parseNumber(*text);
    return StringToBoolean(*text);
}

} // namespace

// Walks the whole grammar before strtod converts, since strtod by itself accepts the front of
// "12abc" and words such as "inf". An empty or blank text raises error 13.
double parseNumber(const std::string &stored) {
    const std::size_t first = stored.find_first_not_of(" \t");
    if (first == std::string::npos) typeMismatch();
    const std::string text = stored.substr(first, stored.find_last_not_of(" \t") - first + 1);

    if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        // The prefix and eight digits make ten characters and fill 32 bits; a longer text
        // overflows, even when the extra digits are leading zeros.
        if (text.size() > 10) overflow();
        std::uint32_t value = 0;
        for (std::size_t i = 2; i < text.size(); ++i) {
            const int digit = hexDigitValue(text[i]);
            if (digit < 0) typeMismatch();
            value = value * 16 + static_cast<std::uint32_t>(digit);
        }
        // The 32 bits are read as signed: "&H10" gives 16 and "&HFFFFFFFF" gives -1.
        return static_cast<std::int32_t>(value);
    }

    // strtod follows the same locale, so check and conversion agree. Where the separator is a
    // comma, "0.5" stops at the dot and is a type mismatch.
    const std::string decimalPoint = std::localeconv()->decimal_point;
    std::size_t at = 0;
    if (text[at] == '+' || text[at] == '-') ++at;
    std::size_t digits = 0;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
        ++digits;
    }
    if (!decimalPoint.empty() && text.compare(at, decimalPoint.size(), decimalPoint) == 0) {
        at += decimalPoint.size();
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++digits;
        }
    }
    // Digits on either side of the separator count together, so "5." and ".5" pass while a lone
    // sign or separator does not.
    if (digits == 0) typeMismatch();
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        std::size_t exponentDigits = 0;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
            ++exponentDigits;
        }
        if (exponentDigits == 0) typeMismatch();
    }
    if (at != text.size()) typeMismatch();
    const double value = std::strtod(text.c_str(), nullptr);
    // A well-formed text can still be too large for a double: "1E999" comes back infinite.
    if (!std::isfinite(value)) overflow();
    return value;
}

double toDouble(const OptionValue &value) {
    if (const auto *text = std::get_if<std::string>(&value)) return parseNumber(*text);
    // True counts as -1, as in Basic.
    if (const auto *flag = std::get_if<bool>(&value)) return *flag ? -1 : 0;
    if (const auto *number = std::get_if<std::int32_t>(&value)) return *number;
    return std::get<double>(value);
}

std::int32_t toLong(const OptionValue &value) { return roundTo<std::int32_t>(toDouble(value)); }
std::int16_t toInteger(const OptionValue &value) { return roundTo<std::int16_t>(toDouble(value)); }

std::string optionName(const std::string &keyPath, const std::string &valueName) {
    const std::string prefix = OptionsKey + "\\";
    // The prefix ends in a backslash, so the base key itself does not match and its values go by
    // their bare names.
    if (keyPath.compare(0, prefix.size(), prefix) == 0) return keyPath.substr(prefix.size()) + "\\" + valueName;
    return valueName;
}

void reportReplaced(ProcedureTrace &trace, std::int32_t number, const std::string &what, const std::string &name,
                    const std::string &value, const std::string &why, const std::string &used) {
    // A non-empty `why` must end in a blank. With an empty one the text reads: Type mismatch:
    // Columns "abc" is replaced by its default 2.
    trace.ShowNotice(Failure(number, what + ": " + name + " \"" + value + "\" " + why + "is replaced by " + used));
}

template <class T, class Convert>
T StoredOptionReader::read(const std::string &keyPath, const std::string &valueName, T defaultValue,
                           const OptionValue &storeDefault, Convert convert) {
    const OptionValue value = ReadOption(keyPath, valueName, storeDefault);
    const auto *text = std::get_if<std::string>(&value);
    // Only a text is converted; a typed value is the store default coming back, for which
    // defaultValue already stands.
    if (!text) return defaultValue;
    try {
        return convert(value);
    } catch (const Failure &failure) {
        const std::string name = optionName(keyPath, valueName);
        // The caller's stage is put back after the report, so that a later failure is not blamed
        // on this conversion.
        const std::string stage = trace_.stage();
        trace_.Stage("Convert " + name);
        reportReplaced(trace_, failure.number(), failure.description(), name, *text, "",
                       "its default " + defaultText(defaultValue));
        trace_.Stage(stage);
    }
    return defaultValue;
}

std::int32_t StoredOptionReader::Long(const std::string &keyPath, const std::string &valueName,
                                      std::int32_t defaultValue) {
    return read(keyPath, valueName, defaultValue, OptionValue(defaultValue), toLong);
}

std::int16_t StoredOptionReader::Integer(const std::string &keyPath, const std::string &valueName,
                                         std::int16_t defaultValue) {
    // The store holds no 16-bit number: the default goes in as a long.
    return read(keyPath, valueName, defaultValue, OptionValue(std::int32_t{defaultValue}), toInteger);
}

bool StoredOptionReader::Boolean(const std::string &keyPath, const std::string &valueName, bool defaultValue) {
    // Read as the text it is, so that a stored text that is no flag is told from False.
    return read(keyPath, valueName, defaultValue, OptionValue(BooleanToString(defaultValue)), toBoolean);
}

double StoredOptionReader::Double(const std::string &keyPath, const std::string &valueName, double defaultValue) {
    return read(keyPath, valueName, defaultValue, OptionValue(defaultValue), toDouble);
}

} // namespace qm::options
