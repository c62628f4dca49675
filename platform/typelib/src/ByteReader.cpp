/*
 * Cuts ranges out of a file image as sub-readers or byte spans, or returns an error naming the
 * range that did not fit. Errors start with the reader's label, which each sub-reader gets anew.
 */
#include "qm/typelib/ByteReader.h"

#include <limits>

namespace qm::typelib {

// Digits come lowest first and go in at the front: 26 gives 0x1A, and the do loop gives 0x0 for
// zero.
std::string hex(std::uint64_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return "0x" + text;
}

Error ByteReader::pastTheEnd(std::uint64_t offset, std::uint64_t length) const {
    return error("offset " + hex(offset) + " length " + hex(length) + " past the end (size " + hex(bytes_.size()) +
                 ")");
}

Expected<ByteReader> ByteReader::sub(std::uint64_t offset, std::uint64_t length, std::string what) const {
    auto raw = bytes(offset, length);
    if (!raw) return raw.error();
    return ByteReader(*raw, std::move(what));
}

Error ByteReader::error(const std::string &message) const {
    return Error{what_.empty() ? message : what_ + ": " + message};
}

Expected<std::span<const std::uint8_t>> arrayBytes(const ByteReader &reader, std::uint64_t offset, std::uint64_t count,
                                                   std::uint64_t elementSize) {
    // Dividing the limit keeps count * elementSize from wrapping to a small product that would
    // pass the range check below.
    if (elementSize != 0 && count > std::numeric_limits<std::uint64_t>::max() / elementSize)
        return reader.error("count " + hex(count) + " too large");
    if (!reader.contains(offset, count * elementSize))
        return reader.error(std::to_string(count) + " entries of " + std::to_string(elementSize) + " bytes at " +
                            hex(offset) + " past the end (size " + hex(reader.size()) + ")");
    return reader.bytes(offset, count * elementSize);
}

} // namespace qm::typelib
