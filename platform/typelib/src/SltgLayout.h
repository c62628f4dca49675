#pragma once
// The records and constants of the SLTG type library format, little-endian. Field meanings follow
// the public descriptions of the format; fields whose purpose nobody has established keep
// neutral names.

#include <cstddef>
#include <cstdint>

namespace qm::typelib::sltg {

constexpr std::uint32_t Signature = 0x47544C53; // "SLTG"
constexpr std::uint64_t HeaderSize = 0x24;
constexpr std::uint64_t BlockEntrySize = 8;
// The index area ends in this many zero bytes before the first block.
constexpr std::uint64_t IndexPadding = 9;
// Readers that ignore the index size assume the fixed start ("\1CompObj\0dir\0") and 11 bytes
// per type's index name.
constexpr std::uint64_t IndexStart = 13, IndexNameSize = 11;

constexpr std::uint16_t LibraryMagic = 0x51CC;
constexpr std::uint16_t TypeMagic = 0x0501;
constexpr std::uint64_t TailSize = 54;
// The member header: two words and a byte, then the 32-bit size of the member data.
constexpr std::uint64_t MemberSizeAt = 5;
constexpr std::uint64_t LibraryReservedSize = 0x40;
constexpr std::uint64_t NameTableHeaderSize = 12, NameHashSize = 0x200, NameEntryHeaderSize = 8;
// A name table whose first word is this has 0x20 more header bytes.
constexpr std::uint16_t LongNameTableHeader = 0x0200;
constexpr std::uint64_t LongNameTableExtra = 0x20;

constexpr std::uint16_t None = 0xFFFF;
constexpr std::uint16_t NoHelpContext = 0xFFFE;
constexpr std::uint16_t SameNameAsPrevious = 0xFFFE; // of a variable
constexpr std::uint16_t UnnamedParam = 0xFFFE;

constexpr std::uint8_t RefTableMarker = 0xDF;
constexpr std::uint64_t RefTableCountAt = 0x44, RefTableGapSize = 7;
constexpr std::uint16_t ImplMagic = 0x004A;
constexpr std::uint64_t ImplRecordSize = 22;

constexpr std::uint8_t FlagsWordPresent = 0x20;
constexpr std::uint8_t VirtualFunc = 0x4C, DispatchFunc = 0xCB, StaticFunc = 0x8B;
constexpr std::uint8_t VarMagic = 0x0A;
// The shortest records, without their optional flags word.
constexpr std::size_t FuncRecordSize = 22, VarRecordSize = 18;
namespace varbit {
constexpr std::uint8_t InlineType = 0x02, InlineValue = 0x08, Constant = 0x10, DispatchProperty = 0x40, ReadOnly = 0x80;
}
// A return type word itself rather than its offset; the optional count sits in bits 1-6.
constexpr std::uint8_t InlineResult = 0x80;

// Type words: the variant type in the low six bits; these three bits all set make it a pointer
// to that type. In parameter and result positions, the high bits carry the parameter's flags.
constexpr std::uint16_t TypeWordVt = 0x3F, PointerBits = 0x0E00;
constexpr std::uint16_t WordInOut = 0x8000, WordOut = 0x4000, WordLcid = 0x2000, WordRetVal = 0x0080;

// The tail of a type block, as 16-bit words.
struct Tail {
    std::uint16_t funcCount, varCount, implCount, reserved06;
    std::uint16_t firstFunc, firstVar, firstImpl;
    std::uint16_t funcBytes, varBytes, implBytes;
    std::uint16_t aliasType, reserved16, reserved18, reserved1A;
    std::uint16_t aliasIsPlain, reserved1E;
    std::uint16_t sizeInstance, alignment;
    std::uint16_t reserved24, reserved26;
    std::uint16_t sizeVft;
    std::uint16_t reserved2A[4];
    std::uint16_t reserved32, reserved34;
};
static_assert(sizeof(Tail) == TailSize);

} // namespace qm::typelib::sltg
