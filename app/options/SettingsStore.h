#pragma once
// The settings store: every persistent setting as a text value in the registry, in the hive the
// user may write to (HKEY_LOCAL_MACHINE when it can be written, else HKEY_CURRENT_USER), decided
// afresh before every single read and write. Booleans are stored as "1" and "0", numbers in
// their ordinary text form for the user's locale, an empty text as " ". The store knows no
// setting by name: the option model owns the keys, names and defaults.
//
// Nothing is cached and nothing is reported to the caller: a missing value gives the default, a
// failed write leaves only its trace stage ending in " Failed".

#include "common/ProcedureTrace.h"

#include "qm/registry/Registry.h"

#include <cstdint>
#include <string>
#include <variant>

namespace qm::options {

// A setting as the program holds it.
using OptionValue = std::variant<std::string, bool, std::int32_t, double>;

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER": the hive the last read or write went to.
extern std::string SettingsRoot;

// Probes HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER, by writing and deleting the value "Testing"
// under "SOFTWARE\Ferrowick\", and sets SettingsRoot to the first that takes it. When neither
// does, shows "Failure to update registry" and leaves SettingsRoot at HKEY_LOCAL_MACHINE.
void SelectSettingsRoot();

// The stored value, or the default unchanged (with its own type) when there is none. With a
// Boolean default the stored text is read through StringToBoolean and a Boolean comes back; with
// any other default the stored text comes back as text, for the caller to convert. The trace
// gets the stage texts of the read; a failure inside is shown through it and gives "".
OptionValue ReadOption(const std::string &keyPath, const std::string &valueName, const OptionValue &defaultValue,
                       ProcedureTrace &trace);
OptionValue ReadOption(const std::string &keyPath, const std::string &valueName, const OptionValue &defaultValue);
std::string ReadOption(const std::string &keyPath, const std::string &valueName, const std::string &defaultValue);
// Without this a literal default would convert to bool.
std::string ReadOption(const std::string &keyPath, const std::string &valueName, const char *defaultValue);
bool ReadOption(const std::string &keyPath, const std::string &valueName, bool defaultValue);
// The stored text, or the default as a number.
OptionValue ReadOption(const std::string &keyPath, const std::string &valueName, std::int32_t defaultValue);
OptionValue ReadOption(const std::string &keyPath, const std::string &valueName, double defaultValue);

// Writes the value's stored text, creating the key when it is missing. The caller is not told
// whether the write succeeded; the trace's last stage says it.
void SaveOption(const std::string &keyPath, const std::string &valueName, const OptionValue &value,
                ProcedureTrace &trace);
void SaveOption(const std::string &keyPath, const std::string &valueName, const OptionValue &value);
void SaveOption(const std::string &keyPath, const std::string &valueName, const char *value);

// The reads and writes of one operation on many settings (a whole load or save of the options)
// as one read of each hive and at most one save of it, while it lives: every probe and every
// value still goes through the steps above, against the registry as this process shows it, and
// the writes are saved together at the end, merged under the hive's lock with what other
// programs saved meanwhile. The probe's value, written and deleted again, never reaches the file.
// A failed save is told to the registry's problem handler; the stage texts were set before it.
class SettingsBatch {
public:
    SettingsBatch();

private:
    qm::registry::Registry::Batch batch_;
};

// True only for exactly "-1", "1" and "True".
bool StringToBoolean(const std::string &text);
// "1" or "0".
std::string BooleanToString(bool value);

} // namespace qm::options
