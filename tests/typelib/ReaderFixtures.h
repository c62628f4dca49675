#pragma once
// Shared by the reader tests: fixture bytes, little-endian patching, and a map of where an MSFT
// file keeps the structures that the malformed-input rows damage. The map reads the file's own
// header rather than the reader's layout structs, so a mistake in those shows up as a failure
// instead of being repeated by the test.

#include "RowName.h"

#include "qm/typelib/LibraryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace qm::typelib::test {

using Bytes = std::vector<std::uint8_t>;

// A file under tests/fixtures, e.g. "typelib/prototypes.tlb".
inline Bytes fixtureBytes(const std::string &relative) {
    std::ifstream in(std::string(QM_FIXTURE_DIR) + "/" + relative, std::ios::binary | std::ios::ate);
    EXPECT_TRUE(in) << "missing fixture " << relative;
    Bytes bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline std::string fixturePath(const std::string &relative) { return std::string(QM_FIXTURE_DIR) + "/" + relative; }

// A fixture that must read whole: its library, with a failure when it cannot be read or warns.
inline Library readGood(const std::string &relative) {
    auto library = readLibraryFile(LibraryPath{fixturePath(relative)});
    if (!library) {
        ADD_FAILURE() << relative << ": " << library.error().message;
        return {};
    }
    EXPECT_TRUE(library->warnings.empty()) << relative << ": " << library->warnings.front();
    return std::move(*library);
}

inline std::uint32_t get32(const Bytes &b, std::size_t at) {
    return std::uint32_t{b.at(at)} | std::uint32_t{b.at(at + 1)} << 8 | std::uint32_t{b.at(at + 2)} << 16 |
           std::uint32_t{b.at(at + 3)} << 24;
}
inline std::uint16_t get16(const Bytes &b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | b.at(at + 1) << 8);
}
inline void put16(Bytes &b, std::size_t at, std::uint32_t value) {
    b.at(at) = static_cast<std::uint8_t>(value);
    b.at(at + 1) = static_cast<std::uint8_t>(value >> 8);
}
inline void put32(Bytes &b, std::size_t at, std::uint32_t value) {
    put16(b, at, value);
    put16(b, at + 2, value >> 16);
}

inline testing::AssertionResult mentions(const std::string &text, const std::string &part) {
    if (text.find(part) != std::string::npos) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\"" << text << "\" does not mention \"" << part << "\"";
}

using qm::tests::RowName;

// File offsets inside a well-formed MSFT library, for patching. Only good fixtures are mapped:
// every damaged file is made after the map is taken.
class MsftMap {
public:
    enum Segment { TypeInfos = 0, RefTable = 3, NameTable = 7, StringTable = 8, TypeDescs = 9 };

    // Fields of the header and of a type info entry, as offsets into them.
    static constexpr std::size_t HeaderTypeCount = 0x20, HeaderNameOffset = 0x38;
    static constexpr std::size_t TypeMemberOffset = 0x04, TypeCounts = 0x18, TypeName = 0x34, TypeDoc = 0x3C,
                                 TypeImplCount = 0x4C, TypeData1 = 0x54;
    static constexpr std::size_t TypeInfoSize = 0x64;

    explicit MsftMap(const Bytes &b) : file_(b) {
        const bool helpDll = (get32(b, 0x14) & 0x100) != 0;
        directory_ = 0x54 + (helpDll ? 4 : 0) + 4 * std::size_t{get32(b, HeaderTypeCount)};
    }

    std::size_t segmentEntry(int segment) const { return directory_ + 16 * static_cast<std::size_t>(segment); }
    std::size_t segment(int segment) const { return get32(file_, segmentEntry(segment)); }
    std::size_t segmentSize(int segment) const { return get32(file_, segmentEntry(segment) + 4); }
    std::size_t typeInfo(int index) const {
        return segment(TypeInfos) + TypeInfoSize * static_cast<std::size_t>(index);
    }

    // A type's member block: the record area, then member ids, name offsets and record offsets.
    struct Members {
        std::size_t records = 0, count = 0, ids = 0, names = 0, offsets = 0;
    };
    Members members(int type) const {
        const std::size_t block = get32(file_, typeInfo(type) + TypeMemberOffset);
        const std::uint32_t counts = get32(file_, typeInfo(type) + TypeCounts);
        Members m;
        m.count = (counts & 0xFFFF) + (counts >> 16);
        m.records = block + 4;
        m.ids = m.records + get32(file_, block);
        m.names = m.ids + 4 * m.count;
        m.offsets = m.names + 4 * m.count;
        return m;
    }
    // File offset of the record of a type's member, in the order of the member table.
    std::size_t record(int type, std::size_t member) const {
        const Members m = members(type);
        return m.records + get32(file_, m.offsets + 4 * member);
    }
    std::size_t recordSize(int type, std::size_t member) const { return get16(file_, record(type, member)); }

    // The first entry of the type description table whose variant type is vt.
    std::size_t typeDesc(std::uint16_t vt) const {
        for (std::size_t at = 0; at + 8 <= segmentSize(TypeDescs); at += 8)
            if (get16(file_, segment(TypeDescs) + at) == vt) return at;
        ADD_FAILURE() << "no type description of vt " << vt;
        return 0;
    }

private:
    const Bytes &file_;
    std::size_t directory_ = 0;
};

} // namespace qm::typelib::test
