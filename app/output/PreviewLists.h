#pragma once
// The working lists that the documentation engine keeps on the preview window and the user never
// sees: the type names of the section being written, sorted without regard to case, and the rows
// of the component's index.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm::output {

// lstTypeInfos: type names kept in alphabetical order without regard to case (names equal but
// for case keep the order they were added in), each with its type's search key.
class SortedTypeList {
public:
    struct Item {
        std::string name;
        std::int32_t searchKey = 0;
    };

    void Clear() { items_.clear(); }
    void AddItem(std::string name, std::int32_t searchKey);
    std::size_t ListCount() const { return items_.size(); }
    const Item &item(std::size_t index) const { return items_.at(index); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Item> items_;
};

// One row of lvwMembers: what was documented, where.
struct IndexEntry {
    std::string className; // CurrentClassName when the item was written
    std::string name;
    std::string kind; // "Enum Member", "Type", "Type Member", "Class", "Property", "Method"
    std::string page; // CurrentPage as decimal text
    QString target;   // key of the place the row leads to; "" when it leads nowhere
};

// lvwMembers: the index rows of the component being written.
class IndexEntryList {
public:
    void Clear() { rows_.clear(); }
    void Add(IndexEntry row) { rows_.push_back(std::move(row)); }
    std::size_t Count() const { return rows_.size(); }
    const std::vector<IndexEntry> &rows() const { return rows_; }

private:
    std::vector<IndexEntry> rows_;
};

} // namespace qm::output
