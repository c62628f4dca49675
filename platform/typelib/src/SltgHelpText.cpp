#include "SltgHelpText.h"

#include <algorithm>

namespace qm::typelib::sltg {
namespace {

constexpr std::uint8_t BranchNode = 0x80;
// A string longer than its table claims is cut here: the table's own limit, but never less
// than what a help string may hold in the other format.
constexpr std::size_t MinTextLimit = 0xFFFF;

class BitStream {
public:
    BitStream(std::span<const std::uint8_t> bytes, std::uint64_t &budget) : bytes_(bytes), budget_(budget) {}

    // The next bit, or -1 when the stream or the budget is spent.
    int next() {
        if (budget_ == 0) return -1;
        --budget_;
        if (bit_ == 0) {
            if (at_ == bytes_.size()) return -1;
            current_ = bytes_[at_++];
            bit_ = 8;
        }
        --bit_;
        ++read_;
        return (current_ >> bit_) & 1;
    }
    std::size_t bitsRead() const { return read_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t &budget_;
    std::size_t at_ = 0;
    std::size_t read_ = 0;
    std::uint8_t current_ = 0;
    int bit_ = 0;
};

} // namespace

std::string HelpTextTable::decode(std::span<const std::uint8_t> stream, std::uint64_t &bitBudget) const {
    BitStream bits(stream, bitBudget);
    std::string text;
    const std::size_t limit = std::max<std::size_t>(maxLength_, MinTextLimit);
    for (;;) {
        // From the root to a leaf: a set bit takes the node that follows, a clear one the node
        // whose big-endian table offset the branch holds. Each step costs a bit, so a table whose
        // branches lead in a circle still ends with the stream.
        const std::size_t before = bits.bitsRead();
        std::size_t node = 0;
        bool ended = false;
        while (!ended && node < table_.size() && table_[node] == BranchNode) {
            if (node + 2 >= table_.size()) {
                ended = true;
                break;
            }
            const int bit = bits.next();
            if (bit < 0) ended = true;
            else if (bit == 1) node += 3;
            else node = static_cast<std::size_t>(table_[node + 1]) << 8 | table_[node + 2];
        }
        if (ended || node + 1 >= table_.size()) break;
        // A leaf holds a NUL-terminated word after its first byte; the empty word ends the text.
        const auto word = table_.subspan(node + 1);
        const auto nul = std::find(word.begin(), word.end(), std::uint8_t{0});
        if (nul == word.begin() || nul == word.end()) break;
        const auto length = static_cast<std::size_t>(nul - word.begin());
        if (text.size() + length + 1 > limit) break;
        if (!text.empty()) text += ' ';
        text.append(reinterpret_cast<const char *>(word.data()), length);
        // A root that is a leaf would give its word for ever without reading the stream.
        if (bits.bitsRead() == before) break;
    }
    return text;
}

} // namespace qm::typelib::sltg
