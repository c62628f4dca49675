/*
 * Reads type library and control registrations from HKEY_CLASSES_ROOT into text tables, and turns
 * the registered file paths into paths of this system. Both table builders walk the name lists of
 * Regtools from index 1, since element 0 is a blank placeholder, and add a row for each entry they
 * keep. GetControls also overwrites ControlList, while GetTypeLibraries leaves storing its result
 * to the caller. The path functions work on the registered text alone and depend on the registry's
 * current Wine prefix.
 */
#include "catalogue/Catalogue.h"

#include "catalogue/Regtools.h"

#include "qm/registry/Registry.h"
#include "qm/registry/WinePrefix.h"
#include "qm/typelib/LibraryFile.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace qm::ui {

TextTable TypeLibraryList{typelibcolumn::Count};
TextTable ControlList{controlcolumn::Count};

namespace {

// Trims spaces only; tabs stay, and a text of nothing but spaces gives "". For "  ab " the first
// kept position is 2 and the last 3, so 3 - 2 + 1 = 2 characters remain.
std::string trimBlanks(const std::string &text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// The cells are sized from columns_, not from the argument, so a count of 0 still yields a row 0
// with one cell. This relies on columns_ being declared before cells_.
TextTable::TextTable(std::size_t columns) : columns_(columns ? columns : 1), cells_(columns_) {
    cells_.reserve((roomRows_ + 1) * columns_);
}

std::size_t TextTable::AddRow() {
    // With room for rows 0 to 100, adding row 101 raises the room to 200. The reserve may move the
    // cells, so references obtained from Cell must not be kept across AddRow.
    if (lastRow_ + 1 > roomRows_) {
        roomRows_ = lastRow_ + GrowthRows;
        cells_.reserve((roomRows_ + 1) * columns_);
    }
    ++lastRow_;
    cells_.resize((lastRow_ + 1) * columns_);
    return lastRow_;
}

TextTable GetTypeLibraries() {
    const Regtools &regtools = Regtools::instance();
    TextTable table(typelibcolumn::Count);
    const std::vector<std::string> libraries = regtools.EnumRegistryKeys(Root::ClassesRoot, "TypeLib");
    for (std::size_t library = 1; library < libraries.size(); ++library) {
        const std::string &identifier = libraries[library];
        const std::string libraryKey = "TypeLib\\" + identifier;
        // A library key without version subkeys leaves this list with element 0 only and so gets
        // no row.
        const std::vector<std::string> versions = regtools.EnumRegistryKeys(Root::ClassesRoot, libraryKey);
        for (std::size_t version = 1; version < versions.size(); ++version) {
            const std::size_t row = table.AddRow();
            const std::string versionKey = libraryKey + "\\" + versions[version];
            table.Cell(row, typelibcolumn::Identifier) = identifier;
            table.Cell(row, typelibcolumn::Version) = versions[version];
            std::string name = regtools.GetDefaultValue(Root::ClassesRoot, versionKey);
            table.Cell(row, typelibcolumn::Name) = name.empty() ? identifier : std::move(name);
            const std::vector<std::string> locales = regtools.EnumRegistryKeys(Root::ClassesRoot, versionKey);
            // A size above 1 means at least one real subkey, which makes locales[1] valid.
            if (locales.size() > 1) {
                const std::string localeKey = versionKey + "\\" + locales[1];
                std::string file = regtools.GetDefaultValue(Root::ClassesRoot, localeKey + "\\win32");
                if (file.empty()) file = regtools.GetDefaultValue(Root::ClassesRoot, localeKey + "\\win64");
                table.Cell(row, typelibcolumn::File) = std::move(file);
            }
        }
    }
    return table;
}

TextTable GetControls() {
    const Regtools &regtools = Regtools::instance();
    TextTable table(controlcolumn::Count);
    const std::vector<std::string> classes = regtools.EnumRegistryKeys(Root::ClassesRoot, "CLSID");
    for (std::size_t index = 1; index < classes.size(); ++index) {
        const std::string classKey = "CLSID\\" + classes[index];
        // Tested before AddRow, so skipped classes leave no gaps in the row numbers.
        if (!regtools.CheckRegistryKey(Root::ClassesRoot, classKey + "\\Control")) continue;
        const std::size_t row = table.AddRow();
        table.Cell(row, controlcolumn::Identifier) = classes[index];
        table.Cell(row, controlcolumn::Name) = trimBlanks(regtools.GetDefaultValue(Root::ClassesRoot, classKey));
        table.Cell(row, controlcolumn::Version) = regtools.GetDefaultValue(Root::ClassesRoot, classKey + "\\Version");
    }
    ControlList = table;
    return table;
}

std::string resolveRegisteredPath(const std::string &registeredPath) {
    const auto &prefix = qm::registry::Registry::instance().location().winePrefix;
    if (!prefix) return registeredPath;
    // The full text is tried first, so a path that exists as written is never split.
    if (const auto resolved = qm::registry::resolveWindowsPath(*prefix, registeredPath)) return resolved->string();
    // "...\vbscript.dll\2" names the second type library resource of a file: the file is what
    // the prefix has, and the number stays with it for the reader.
    const qm::typelib::LibraryPath library = qm::typelib::splitResourceSuffix(registeredPath);
    // Nothing was split off, so a second lookup would only repeat the one that failed.
    if (library.file == registeredPath) return registeredPath;
    const auto file = qm::registry::resolveWindowsPath(*prefix, library.file);
    return file ? file->string() + "\\" + std::to_string(library.resource) : registeredPath;
}

std::optional<std::string> registeredFileLookedFor(const std::string &registeredPath) {
    const auto &prefix = qm::registry::Registry::instance().location().winePrefix;
    const std::string file = qm::typelib::splitResourceSuffix(registeredPath).file;
    if (!prefix || file.size() < 2 || file[1] != ':') return std::nullopt;
    // The deepest folder of the path that the prefix has, then what is missing below it.
    std::vector<std::string> missing;
    std::string existing = file;
    // Each round looks up a shorter path. For "C:\windows\system32\x.ocx" with only the file
    // missing, the first lookup fails, "x.ocx" moves to the missing list, and
    // "C:\windows\system32" resolves in the second round.
    for (;;) {
        if (existing.size() > 2) {
            if (const auto found = qm::registry::resolveWindowsPath(*prefix, existing)) {
                std::filesystem::path lookedFor = *found;
                // Components were collected from the end of the path upwards, so they are appended
                // in reverse.
                for (auto component = missing.rbegin(); component != missing.rend(); ++component)
                    lookedFor /= *component;
                return lookedFor.string();
            }
        }
        const std::size_t separator = existing.find_last_of("\\/");
        // A length of 3 or less means the drive root has been tried too, and nothing is left to
        // shorten.
        if (separator == std::string::npos || separator < 2 || existing.size() <= 3) return std::nullopt;
        // A trailing or doubled separator yields no component, only a shorter path.
        if (separator + 1 < existing.size()) missing.push_back(existing.substr(separator + 1));
        existing.resize(separator == 2 ? 3 : separator); // "C:\" is the drive's root
    }
}

std::string missingRegisteredFileMessage(const std::string &file) {
    const std::optional<std::string> lookedFor = registeredFileLookedFor(file);
    if (!lookedFor) return file + " - does not exist.";
    return *lookedFor + " - does not exist. It is registered as " + qm::typelib::splitResourceSuffix(file).file + ".";
}

} // namespace qm::ui
