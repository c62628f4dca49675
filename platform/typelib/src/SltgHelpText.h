#pragma once
// The compressed help strings of SLTG libraries: a bit stream, read from the most significant bit
// of each byte, walks the library's decoding table from its root to a word; the words of one
// string are joined by spaces, and the empty word ends the string. Every step is checked against
// the table and the stream, so a forged table can neither loop nor read outside them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qm::typelib::sltg {

class HelpTextTable {
public:
    HelpTextTable() = default;
    HelpTextTable(std::span<const std::uint8_t> table, std::uint16_t maxLength)
        : table_(table), maxLength_(maxLength) {}

    bool empty() const { return table_.empty(); }

    // The text the stream stands for, in the library's code page, still undecoded. Each bit
    // read is taken from `bitBudget`: a library's strings share one, so that a forged file
    // whose strings all run to the end of their data cannot make the work quadratic.
    std::string decode(std::span<const std::uint8_t> stream, std::uint64_t &bitBudget) const;

private:
    std::span<const std::uint8_t> table_;
    std::uint16_t maxLength_ = 0;
};

} // namespace qm::typelib::sltg
