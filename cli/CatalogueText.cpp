/*
 * Prints the two catalogue tables one after the other as tab-separated text, both through the same
 * table writer.
 */
#include "CatalogueText.h"

#include "DumpJson.h"

namespace qm::cli {
namespace {

void writeTable(const char *heading, const qm::ui::TextTable &table, std::ostream &out) {
    out << "# " << heading << '\n';
    // Rows count from 1 and columns from 0, so a table whose LastRow() is 0 leaves just its
    // heading.
    for (std::size_t row = 1; row <= table.LastRow(); ++row) {
        out << row;
        for (std::size_t column = 0; column < table.Columns(); ++column)
            out << '\t' << escapeLineText(table.Cell(row, column));
        out << '\n';
    }
}

} // namespace

void writeCatalogue(const qm::ui::TextTable &typeLibraries, const qm::ui::TextTable &controls, std::ostream &out) {
    writeTable("TypeLibraryList", typeLibraries, out);
    writeTable("ControlList", controls, out);
}

} // namespace qm::cli
