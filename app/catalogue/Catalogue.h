#pragma once
// The component catalogue: what the machine has registered, as two program-wide tables of text
// read from HKEY_CLASSES_ROOT through Regtools. Row numbers are a component's identity for the
// rest of the program (the tree's node keys and the document run carry them), so rows are
// numbered from 1 and row 0 exists and stays empty. Nothing here shows anything: what cannot be
// read is simply missing from the tables.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace qm::ui {

// Rows 0 to LastRow() of a fixed number of text columns (at least one). Rows are added one at a
// time; the room grows by 100 rows whenever it runs out, to keep reallocation rare.
class TextTable {
public:
    static constexpr std::size_t GrowthRows = 100;

    explicit TextTable(std::size_t columns);

    std::size_t Columns() const { return columns_; }
    // The number of the last row; 0 when the table holds row 0 only.
    std::size_t LastRow() const { return lastRow_; }
    // Row `row`, column `column`; both must be in the table.
    const std::string &Cell(std::size_t row, std::size_t column) const { return cells_[row * columns_ + column]; }
    std::string &Cell(std::size_t row, std::size_t column) { return cells_[row * columns_ + column]; }
    // Appends an empty row and returns its number.
    std::size_t AddRow();

    friend bool operator==(const TextTable &a, const TextTable &b) {
        return a.columns_ == b.columns_ && a.cells_ == b.cells_;
    }

private:
    std::size_t columns_;
    std::size_t lastRow_ = 0;
    std::size_t roomRows_ = GrowthRows; // rows 0 to roomRows_ fit without reallocation
    std::vector<std::string> cells_;    // row by row, row 0 first
};

// Columns of TypeLibraryList and ControlList.
namespace typelibcolumn {
constexpr std::size_t Identifier = 0, Version = 1, Name = 2, File = 3, Count = 4;
}
namespace controlcolumn {
constexpr std::size_t Identifier = 0, Name = 1, Version = 2, Count = 3;
}

// One row per registered version of a type library under HKEY_CLASSES_ROOT\TypeLib, in key order:
// identifier, version, name (the identifier when the version key's default value is empty), file
// (the default value of "win32" under the version key's first subkey; "win64" there when win32
// gives nothing, as registrations of 64-bit systems often have only that; empty when the version
// key has no subkey). The file is the text as registered, a Windows path for Wine's
// registrations: see resolveRegisteredPath.
TextTable GetTypeLibraries();

// One row per class identifier under HKEY_CLASSES_ROOT\CLSID that has a "Control" subkey:
// identifier, name (trimmed of blanks), the default value of its "Version" subkey. Also stores the
// table as ControlList.
TextTable GetControls();

// The program-wide tables. GetControls stores ControlList; whoever fills the tree's "Type
// Libraries" branch stores TypeLibraryList from GetTypeLibraries.
extern TextTable TypeLibraryList;
extern TextTable ControlList;

// The file a registration names, as a path of ours: a Windows path ("C:\windows\system32\x.tlb")
// resolved through the Wine prefix whose registrations the registry shows. The text comes back
// unchanged when it is no Windows path, when there is no prefix, or when no file answers in the
// prefix (opening it then fails with the name as registered). A resource suffix ("x.dll\2")
// stays on the resolved file.
std::string resolveRegisteredPath(const std::string &registeredPath);

// The file of ours that a registered Windows path is looked for as, also when it is missing: the
// path's deepest part that the Wine prefix has, followed by the components below it as registered
// ("/home/u/.wine/drive_c/windows/system32/msscript.ocx" for "C:\windows\system32\msscript.ocx").
// A resource suffix is left off. Nothing when there is no prefix, the text is no Windows path, or
// the prefix has no such drive.
std::optional<std::string> registeredFileLookedFor(const std::string &registeredPath);

// What the user is told of a registered file that does not exist: the file followed by
// " - does not exist."; for a Windows path, the file looked for in the prefix, and then the path as
// registered.
std::string missingRegisteredFileMessage(const std::string &file);

} // namespace qm::ui
