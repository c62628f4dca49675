/*
 * Turns settings into text and back and moves them one at a time through ui::Regtools. The typed
 * ReadOption and SaveOption overloads funnel into the two that take a ProcedureTrace, which do the
 * work inside runReported. Both call SelectSettingsRoot first, because they then pass on the
 * SettingsRoot it has just set. That string is shared state, so a copy kept from an earlier call
 * may name the wrong hive.
 */
#include "options/SettingsStore.h"

#include "catalogue/Regtools.h"
#include "common/AppInfo.h"
#include "common/UserMessage.h"
#include "qm/NumberText.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace qm::options {

// SelectSettingsRoot overwrites this before every read and write, so a value assigned elsewhere
// does not steer them.
std::string SettingsRoot = "HKEY_LOCAL_MACHINE";

namespace {

constexpr const char *Module = "basSettings";
constexpr const char *MachineRoot = "HKEY_LOCAL_MACHINE";
constexpr const char *UserRoot = "HKEY_CURRENT_USER";
constexpr const char *ProbeKey = "SOFTWARE\\Ferrowick\\";
constexpr const char *ProbeValue = "Testing";


// The value's text as the store keeps it.
std::string storedText(const OptionValue &value) {
    // std::visit picks the overload by the type held. The text does not keep that type: true and
    // the number 1 both become "1", so a reader needs the default to tell them apart.
    struct {
        std::string operator()(const std::string &text) const { return text; }
        std::string operator()(bool flag) const { return BooleanToString(flag); }
        std::string operator()(std::int32_t number) const { return std::to_string(number); }
        std::string operator()(double number) const { return numberText(number); }
    } text;
    return std::visit(text, value);
}

// The value's text as stage texts show it: Booleans as Basic prints them.
std::string stageText(const OptionValue &value) {
    if (const bool *flag = std::get_if<bool>(&value)) return *flag ? "True" : "False";
    return storedText(value);
}

// The test value is written and deleted in one batch, so the probe costs no save (only the
// first one, which creates the probe key) and its value never reaches the file.
bool probe(const char *root) {
    const qm::registry::Registry::Batch batch(qm::registry::Registry::instance());
    const ui::Regtools &regtools = ui::Regtools::instance();
    if (!regtools.UpdateKey(root, ProbeKey, ProbeValue, ProbeValue)) return false;
    // The result of the delete is not looked at; taking the write is enough for the hive to be
    // chosen.
    regtools.DeleteKey(root, ProbeKey, ProbeValue);
    return true;
}

template <class T>
T alternativeOr(const OptionValue &value, T fallback) {
    const T *held = std::get_if<T>(&value);
    return held ? *held : fallback;
}

} // namespace

void SelectSettingsRoot() {
    // Every read and write probes again: when no hive takes the probe, the message is shown once,
    // not once for each of the hundred settings a load or save touches, and again only after a
    // probe succeeded in between.
    static bool failureShown = false;
    // Set before probing, so that a double failure ends at the machine hive even when the last
    // call had chosen the user hive.
    SettingsRoot = MachineRoot;
    if (probe(MachineRoot)) {
        failureShown = false;
        return;
    }
    if (probe(UserRoot)) {
        SettingsRoot = UserRoot;
        failureShown = false;
        return;
    }
    // The exchange sets the flag and yields its old value in one step. With probes that fail,
    // fail, succeed and fail, the message appears at the first and the fourth.
    if (std::exchange(failureShown, true)) return;
    showMessage("Failure to update registry", MessageIcon::Critical, AppTitle());
}

OptionValue ReadOption(const std::string &keyPath, const std::string &valueName, const OptionValue &defaultValue,
                       ProcedureTrace &trace) {
    return runReported(trace, OptionValue(std::string()), [&] {
        SelectSettingsRoot();
        trace.Stage("Read registry for key = " + keyPath + "\\" + valueName);
        const std::string t = "ReadOption('" + SettingsRoot + "\\" + keyPath + "', '" + valueName + "', '";
        std::string stored;
        if (ui::Regtools::instance().GetKeyValue(SettingsRoot, keyPath, valueName, stored)) {
            // Callers must expect two types for one setting: with the default 3, a stored "7"
            // comes back as the text "7", but a missing value as the integer 3.
            const OptionValue value = std::holds_alternative<bool>(defaultValue) ? OptionValue(StringToBoolean(stored))
                                                                                 : OptionValue(std::move(stored));
            // The stage text is made from value, since stored may have been moved from by now.
            trace.Stage(t + stageText(value) + "') OK");
            return value;
        }
        trace.Stage(t + "') Failed. Default '" + stageText(defaultValue) + " ' assumed");
        return defaultValue;
    });
}

OptionValue ReadOption(const std::string &keyPath, const std::string &valueName, const OptionValue &defaultValue) {
    ProcedureTrace trace(Module, "ReadOption");
    return ReadOption(keyPath, valueName, defaultValue, trace);
}

std::string ReadOption(const std::string &keyPath, const std::string &valueName, const std::string &defaultValue) {
    // Wrapping the default in OptionValue selects the variant overload; passing the string itself
    // would make this function call itself without end.
    return alternativeOr<std::string>(ReadOption(keyPath, valueName, OptionValue(defaultValue)), {});
}

std::string ReadOption(const std::string &keyPath, const std::string &valueName, const char *defaultValue) {
    return ReadOption(keyPath, valueName, std::string(defaultValue));
}

bool ReadOption(const std::string &keyPath, const std::string &valueName, bool defaultValue) {
    // A failed read yields empty text, not a Boolean, so the result is then false even when the
    // default is true.
    return alternativeOr<bool>(ReadOption(keyPath, valueName, OptionValue(defaultValue)), false);
}

OptionValue ReadOption(const std::string &keyPath, const std::string &valueName, std::int32_t defaultValue) {
    return ReadOption(keyPath, valueName, OptionValue(defaultValue));
}

OptionValue ReadOption(const std::string &keyPath, const std::string &valueName, double defaultValue) {
    return ReadOption(keyPath, valueName, OptionValue(defaultValue));
}

void SaveOption(const std::string &keyPath, const std::string &valueName, const OptionValue &value,
                ProcedureTrace &trace) {
    runReported(trace, [&] {
        const std::string s = "SaveOption('" + keyPath + "', '" + valueName + "', '" + stageText(value) + "')";
        SelectSettingsRoot();
        const bool written = ui::Regtools::instance().UpdateKey(SettingsRoot, keyPath, valueName, storedText(value));
        trace.Stage(s + (written ? " OK" : " Failed"));
    });
}

void SaveOption(const std::string &keyPath, const std::string &valueName, const OptionValue &value) {
    ProcedureTrace trace(Module, "SaveOption");
    SaveOption(keyPath, valueName, value, trace);
}

void SaveOption(const std::string &keyPath, const std::string &valueName, const char *value) {
    SaveOption(keyPath, valueName, OptionValue(std::string(value)));
}

// The batch lasts as long as this object, so a caller must give it a name; an unnamed temporary
// would end it within the same statement.
SettingsBatch::SettingsBatch() : batch_(qm::registry::Registry::instance()) {}

// Other stored text, such as "true" or "yes", counts as false and does not bring back the default.
bool StringToBoolean(const std::string &text) { return text == "-1" || text == "1" || text == "True"; }

// A setting stored as "-1" reads as true and is saved again as "1".
std::string BooleanToString(bool value) { return value ? "1" : "0"; }

} // namespace qm::options
