/*
 * Keeps a type list sorted by inserting each name at its place, with no separate sort.
 */
#include "output/PreviewLists.h"

#include "qm/AsciiCase.h"

#include <algorithm>

namespace qm::output {

void SortedTypeList::AddItem(std::string name, std::int32_t searchKey) {
    // upper_bound gives the place after equal names: "list" added to "Item", "List" goes last.
    const auto at =
        std::upper_bound(items_.begin(), items_.end(), name, [](const std::string &added, const Item &item) {
            return lessIgnoringAsciiCase(added, item.name);
        });
    items_.insert(at, Item{std::move(name), searchKey});
}

} // namespace qm::output
