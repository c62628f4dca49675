#pragma once
// On-disk records of the MSFT type library format, little-endian, copied field by field through
// ByteReader::read. Field meanings follow the public descriptions of the format; fields whose
// purpose nobody has established keep neutral names.

#include <cstdint>

namespace qm::typelib::msft {

constexpr std::uint32_t Signature = 0x5446534D; // "MSFT"
constexpr std::uint32_t HelpDllFlag = 0x100;
constexpr std::uint32_t SegmentMarker = 0x0F;
constexpr std::uint32_t TypeInfoSize = 0x64;
constexpr std::uint32_t ImportInfoSize = 12;
constexpr std::uint32_t TypeDescSize = 8;
constexpr std::uint32_t ParamInfoSize = 12;
constexpr std::uint32_t ImportIsGuidFlag = 0x00010000;

struct Header {
    std::uint32_t magic1;
    std::uint32_t magic2;
    std::int32_t posGuid;
    std::uint32_t lcid;
    std::uint32_t lcid2;
    std::uint32_t varFlags; // low nibble: target system; 0x100: a help DLL word follows
    std::uint32_t version;  // low word major, high word minor
    std::uint32_t flags;
    std::int32_t typeInfoCount;
    std::int32_t helpString;
    std::uint32_t helpStringContext;
    std::uint32_t helpContext;
    std::int32_t nameTableCount;
    std::int32_t nameTableChars;
    std::int32_t nameOffset;
    std::int32_t helpFile;
    std::int32_t customDataOffset;
    std::int32_t reserved44;
    std::int32_t reserved48;
    std::int32_t dispatchPos;
    std::int32_t importInfoCount;
};
static_assert(sizeof(Header) == 0x54);

struct SegmentDesc {
    std::int32_t offset; // -1 when the segment is absent
    std::int32_t length;
    std::int32_t reserved08; // -1
    std::int32_t marker;     // 0x0F
};
static_assert(sizeof(SegmentDesc) == 16);

namespace seg {
enum Segment : int {
    TypeInfoTable,
    ImportInfo,
    ImportFiles,
    RefTable,
    GuidHash,
    GuidTable,
    NameHash,
    NameTable,
    StringTable,
    TypeDescTable,
    ArrayDescs,
    CustomData,
    CustomDataGuids,
    Reserved0E,
    Reserved0F,
    Count
};
}

struct TypeInfoBase {
    std::uint32_t typeKind; // low nibble TYPEKIND, bits 11-15 alignment
    std::int32_t memOffset; // member block; past the end of the file when there is none
    std::int32_t reserved2;
    std::int32_t reserved3;
    std::int32_t reserved4;
    std::int32_t reserved5;
    std::uint32_t elementCount; // low word functions, high word variables
    std::int32_t reserved7;
    std::int32_t reserved8;
    std::int32_t reserved9;
    std::int32_t reservedA;
    std::int32_t posGuid;
    std::uint32_t flags;
    std::int32_t nameOffset;
    std::uint32_t version;
    std::int32_t docStringOffset;
    std::uint32_t helpStringContext;
    std::uint32_t helpContext;
    std::int32_t customData;
    std::int16_t implTypeCount;
    std::int16_t vtableSize;
    std::uint32_t size;
    std::int32_t datatype1; // alias: type description; coclass: ref table; interface: base
    std::int32_t datatype2;
    std::int32_t reserved18;
    std::int32_t reserved19;
};
static_assert(sizeof(TypeInfoBase) == TypeInfoSize);

struct ImportInfo {
    std::uint32_t flags;     // 0x10000: oGuid is a GUID offset; bits 24-31: type kind
    std::int32_t importFile; // offset in the import files segment
    std::int32_t guidOrIndex;
};
static_assert(sizeof(ImportInfo) == ImportInfoSize);

#pragma pack(push, 1)
struct ImportFileHead {
    std::int32_t guid;
    std::uint32_t lcid;
    std::uint16_t major;
    std::uint16_t minor;
    std::uint16_t nameSize; // length << 2, low bits unknown
};
#pragma pack(pop)
static_assert(sizeof(ImportFileHead) == 14);

struct RefRecord {
    std::int32_t refType;
    std::uint32_t flags;
    std::int32_t customData;
    std::int32_t next; // -1 after the last
};
static_assert(sizeof(RefRecord) == 16);

struct NameIntro {
    std::int32_t hrefType;
    std::int32_t nextHash;
    std::uint32_t nameLength; // low byte: length; upper word: hash
};
static_assert(sizeof(NameIntro) == 12);

// Fixed start of a function record; optional fields follow, as many as the record length holds.
struct FuncRecordHead {
    std::uint32_t info; // low word: record length; high word: index
    std::int32_t dataType;
    std::uint32_t flags;
    std::int16_t vtableOffset;
    std::int16_t funcDescSize;
    std::uint32_t fkccic; // func kind 0-2, invoke kind 3-6, call conv 8-11, 0x1000 defaults
    std::int16_t paramCount;
    std::int16_t optionalCount;
};
static_assert(sizeof(FuncRecordHead) == 24);
constexpr std::uint32_t FuncHasDefaults = 0x1000;
// The entry field of a module function holds an ordinal in its low word, not a string offset.
constexpr std::uint32_t FuncEntryIsOrdinal = 0x2000;

struct VarRecordHead {
    std::uint32_t info;
    std::int32_t dataType;
    std::uint32_t flags;
    std::int16_t varKind;
    std::int16_t varDescSize;
    std::int32_t offsValue; // constant value, or offset of the field
};
static_assert(sizeof(VarRecordHead) == 20);

struct ParamInfo {
    std::int32_t dataType;
    std::int32_t nameOffset;
    std::uint32_t flags;
};
static_assert(sizeof(ParamInfo) == ParamInfoSize);

} // namespace qm::typelib::msft
