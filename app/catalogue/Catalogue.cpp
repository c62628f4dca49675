/*
 * Reads type library and control registrations from the registry into text tables, and maps a
 * registered path to a file in the Wine prefix. Both readers walk key lists from Regtools, call
 * AddRow for each entry they keep and then fill that row's cells by column number. GetControls
 * also replaces ControlList, while GetTypeLibraries only returns its table and leaves
 * TypeLibraryList to the caller. File texts stay as registered; resolveRegisteredPath is a
 * separate step.
 */
#include "catalogue/Catalogue.h"

#include "catalogue/Regtools.h"

#include "qm/registry/Registry.h"
#include "qm/registry/WinePrefix.h"
#include "qm/typelib/LibraryFile.h"

namespace qm::ui {

TextTable TypeLibraryList{typelibcolumn::Count};
TextTable ControlList{controlcolumn::Count};

namespace {

// Only the space character counts as a blank, so tabs stay. For "  Grid " first is 2 and the last
// kept position is 5, which gives 5 - 2 + 1 = 4 characters; a text of blanks only gives "".
std::string trimBlanks(const std::string &text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

TextTable::TextTable(std::size_t columns) : columns_(columns ? columns : 1), cells_(columns_) {
    cells_.reserve((roomRows_ + 1) * columns_);
}

std::size_t TextTable::AddRow() {
    // Room counts rows after row 0: with lastRow_ at 100 the next call raises it to 200 and
    // reserves 201 rows of cells. References obtained from Cell do not survive this reallocation.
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
    // Element 0 of every EnumRegistryKeys list is a blank filler, so names start at 1.
    for (std::size_t library = 1; library < libraries.size(); ++library) {
        const std::string &identifier = libraries[library];
        const std::string libraryKey = "TypeLib\\" + identifier;
        const std::vector<std::string> versions = regtools.EnumRegistryKeys(Root::ClassesRoot, libraryKey);
        for (std::size_t version = 1; version < versions.size(); ++version) {
            const std::size_t row = table.AddRow();
            const std::string versionKey = libraryKey + "\\" + versions[version];
            table.Cell(row, typelibcolumn::Identifier) = identifier;
            table.Cell(row, typelibcolumn::Version) = versions[version];
            std::string name = regtools.GetDefaultValue(Root::ClassesRoot, versionKey);
            table.Cell(row, typelibcolumn::Name) = name.empty() ? identifier : std::move(name);
            const std::vector<std::string> locales = regtools.EnumRegistryKeys(Root::ClassesRoot, versionKey);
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
        // Tested before AddRow, so a skipped class uses up no row number.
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
    if (const auto resolved = qm::registry::resolveWindowsPath(*prefix, registeredPath)) return resolved->string();
    // "...\vbscript.dll\2" names the second type library resource of a file: the file is what
    // the prefix has, and the number stays with it for the reader.
    const qm::typelib::LibraryPath library = qm::typelib::splitResourceSuffix(registeredPath);
    // An unchanged text means no resource suffix was split off, so there is no second path to try.
    if (library.file == registeredPath) return registeredPath;
    const auto file = qm::registry::resolveWindowsPath(*prefix, library.file);
    return file ? file->string() + "\\" + std::to_string(library.resource) : registeredPath;
}

} // namespace qm::ui
