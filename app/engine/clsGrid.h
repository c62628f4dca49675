#pragma once
// The table printer behind the index and the contents: it gathers rows as text in the surface's
// table format (cells separated by TAB, rows by CR) and writes them as one table. Every
// operation clears its failures silently and returns; a table that cannot be made is not written.

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace qm::surface {
class Surface;
}

namespace qm::engine {

class clsGrid {
public:
    static constexpr double ColumnMarginTwips = 360; // kept free of the usable width
    static constexpr double IndentStepTwips = 180;   // per indent level of PrintGrid

    // Starts a new table on `surface`, which must outlive the grid's use of it.
    void Initialise(surface::Surface &surface);
    // One format per column: a relative width ("35", left-aligned) or an alignment code, a space
    // and a relative width ("> 10"). Empties the body.
    void SetColumns(const std::vector<std::string> &formats);
    void SetHeader(const std::vector<std::string> &texts);
    // Appends cells to the row being gathered; the last column's cell closes the row.
    void AddColumns(const std::vector<std::string> &cells);
    // The last row completed by AddColumns jumps to the target with this key when followed.
    void LinkLastRow(const QString &key);
    // Writes the table in the font of `category`, indented by `level` steps, and empties the body.
    void PrintGrid(const std::string &category, std::int16_t level);

    const QString &body() const { return body_; }
    const QString &columnFormat() const { return columnFormat_; }
    const QString &header() const { return header_; }

private:
    QString body_;
    QString columnFormat_;
    QString header_;
    std::vector<QString> rowLinks_; // per body row, from the first
    std::int16_t lastColumn_ = 0;
    surface::Surface *surface_ = nullptr;
    std::int16_t cellCount_ = 0;
};

} // namespace qm::engine
