#pragma once
// The one place that touches the bytes of a library or PE file. Every read names its offset and
// is checked against the whole span before anything is copied; counts are checked before they
// are multiplied. Reads return error values that name what was being read and where.

#include "qm/Expected.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>

namespace qm::typelib {

static_assert(std::endian::native == std::endian::little, "on-disk records are read by copying little-endian bytes");

std::string hex(std::uint64_t value);

class ByteReader {
public:
    ByteReader() = default;
    ByteReader(std::span<const std::uint8_t> bytes, std::string what) : bytes_(bytes), what_(std::move(what)) {}

    std::size_t size() const { return bytes_.size(); }
    const std::string &what() const { return what_; }
    std::span<const std::uint8_t> span() const { return bytes_; }

    // True when [offset, offset + length) lies inside the span; never overflows.
    bool contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }

    // Inline for the reads that fit, as nearly all do: a library is read in a few hundred thousand.
    Expected<std::span<const std::uint8_t>> bytes(std::uint64_t offset, std::uint64_t length) const {
        if (!contains(offset, length)) return pastTheEnd(offset, length);
        return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }

    // A bounded view of [offset, offset + length), for a segment or a resource.
    Expected<ByteReader> sub(std::uint64_t offset, std::uint64_t length, std::string what) const;

    // A fixed-layout little-endian record (on-disk structs of trivially copyable fields).
    template <class T>
    Expected<T> read(std::uint64_t offset) const {
        static_assert(std::is_trivially_copyable_v<T>);
        auto raw = bytes(offset, sizeof(T));
        if (!raw) return raw.error();
        T value;
        std::memcpy(&value, raw->data(), sizeof(T));
        return value;
    }

    Expected<std::uint8_t> u8(std::uint64_t offset) const { return read<std::uint8_t>(offset); }
    Expected<std::uint16_t> u16(std::uint64_t offset) const { return read<std::uint16_t>(offset); }
    Expected<std::int16_t> i16(std::uint64_t offset) const { return read<std::int16_t>(offset); }
    Expected<std::uint32_t> u32(std::uint64_t offset) const { return read<std::uint32_t>(offset); }
    Expected<std::int32_t> i32(std::uint64_t offset) const { return read<std::int32_t>(offset); }

    // An error about this span, for checks made by callers ("name offset 0x1A40 past the end").
    Error error(const std::string &message) const;

private:
    Error pastTheEnd(std::uint64_t offset, std::uint64_t length) const;

    std::span<const std::uint8_t> bytes_;
    std::string what_;
};

// count * elementSize bytes at offset, or an error when the count is forged: checked before the
// multiplication can overflow.
Expected<std::span<const std::uint8_t>> arrayBytes(const ByteReader &reader, std::uint64_t offset, std::uint64_t count,
                                                   std::uint64_t elementSize);

} // namespace qm::typelib
