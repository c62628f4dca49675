#pragma once
// How a stored option becomes its member's value. The store gives back text (or the default
// with its own type); the conversions read the text as Basic reads a number, raising error 13
// for a text that is no number and 6 for one that does not fit.
//
// StoredOptionReader is what LoadOptions reads through: a value that does not convert costs only
// itself. It is reported once, naming the option, the stored text and the default used, and the
// option takes its default, so that every option after it still loads as stored.

#include "options/SettingsStore.h"

#include <cstdint>
#include <string>

namespace qm {
class ProcedureTrace;
}

namespace qm::options {

// A stored number: blanks around it, an optional sign, digits with the locale's decimal
// separator, an optional exponent; or "&H" with hexadecimal digits, as a double word reads.
double parseNumber(const std::string &stored);
double toDouble(const OptionValue &value);
// Whole numbers round to the nearest, halves to even; error 6 beyond the type's range.
std::int32_t toLong(const OptionValue &value);
std::int16_t toInteger(const OptionValue &value);

// The name an option goes by in reports: its value name, after the subkey of the base key it
// lies under ("Columns", "Margins\Left", "Fonts\Comment Text\Size").
std::string optionName(const std::string &keyPath, const std::string &valueName);

// Reports through `trace` that an option's value gave way to another:
// "<what>: <name> "<value>" <why>is replaced by <used>", with the error number given.
void reportReplaced(ProcedureTrace &trace, std::int32_t number, const std::string &what, const std::string &name,
                    const std::string &value, const std::string &why, const std::string &used);

class StoredOptionReader {
public:
    // Reports go through `trace`, whose procedure is the one loading.
    explicit StoredOptionReader(ProcedureTrace &trace) : trace_(trace) {}

    std::int32_t Long(const std::string &keyPath, const std::string &valueName, std::int32_t defaultValue);
    std::int16_t Integer(const std::string &keyPath, const std::string &valueName, std::int16_t defaultValue);
    double Double(const std::string &keyPath, const std::string &valueName, double defaultValue);
    // A flag; a stored text that is none ("maybe") is reported and gives way to the default.
    bool Boolean(const std::string &keyPath, const std::string &valueName, bool defaultValue);

private:
    template <class T, class Convert>
    T read(const std::string &keyPath, const std::string &valueName, T defaultValue, const OptionValue &storeDefault,
           Convert convert);

    ProcedureTrace &trace_;
};

} // namespace qm::options
