#include <qm/surface/DocumentPages.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

namespace qm::surface {

const Page &DocumentPages::page(int number) const {
    if (number < 1 || number > PageCount()) throw std::out_of_range("surface: no page " + std::to_string(number));
    return pages_[static_cast<std::size_t>(number - 1)];
}

Page &DocumentPages::addPage(Page page) {
    // Pages of a document hold about as many runs as the last: grown once, not moved run by run.
    if (!pages_.empty()) page.ops.reserve(pages_.back().ops.size());
    pages_.push_back(std::move(page));
    return pages_.back();
}

int DocumentPages::FindText(const QString &text, int startPage) const {
    if (text.isEmpty()) return 0;
    for (int number = std::max(1, startPage); number <= PageCount(); ++number) {
        QString all;
        for (const DrawOp &op : page(number).ops)
            if (const auto *run = std::get_if<TextRun>(&op)) all += run->text;
        if (all.contains(text)) return number;
    }
    return 0;
}

} // namespace qm::surface
