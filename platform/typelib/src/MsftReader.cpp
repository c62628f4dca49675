/*
 * Turns the bytes of an MSFT type library into a Library model. parse() reads the header, finds
 * the segment directory and cuts the file into one bounded reader per segment; the imports are
 * then read, and after them each type with its members. Everything else is reached by following
 * offsets from those records into the segments, with one Parser holding the model, the caches and
 * the warnings. The order matters: the lcid has to be set before text is decoded, and the import
 * and type lists must have their sizes before a reference is checked against them. Damage to the
 * header, the directory or the library name ends the read, while damage inside a type or member
 * becomes a warning and leaves that part at its default or out.
 */
#include "qm/typelib/MsftReader.h"

#include "MsftLayout.h"
#include "qm/CodePage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

namespace qm::typelib {
namespace {

using namespace msft;

// Type descriptions nest (pointer to pointer to ...); real ones are a few levels deep.
constexpr int MaxTypeDescDepth = 32;

// Serves one file and one call of parse(), which moves the model out at the end. The caches are
// keyed by offsets within that file, so they mean nothing for another one.
class Parser {
public:
    explicit Parser(const ByteReader &file) : file_(file) {}

    Expected<Library> parse();

private:
    Expected<std::uint64_t> locateSegmentDirectory(const Header &header) const;
    void readImports();
    void readType(int index);
    void readMembers(int typeIndex, const TypeInfoBase &base, TypeInfo &type);
    // `owner` and `index` name the member in warnings, composed only when one is given: a large
    // library has tens of thousands of members and nearly never a warning.
    // Each fills the member the type already holds; false when it is to be left out.
    bool readFunc(const ByteReader &records, std::uint32_t recordOffset, std::int32_t memid, std::int32_t nameOffset,
                  const std::string &owner, std::uint32_t index, Func &func);
    bool readVar(const ByteReader &records, std::uint32_t recordOffset, std::int32_t memid, std::int32_t nameOffset,
                 const std::string &owner, std::uint32_t index, Var &var);

    // The bytes of a name where the file holds them, not yet decoded.
    Expected<std::span<const std::uint8_t>> nameBytes(std::int32_t offset) const;
    Expected<std::string> name(std::int32_t offset) const;
    // Decodes a member's name straight into it, or warns as `where` and leaves it empty.
    template <class Where>
    void readNameInto(std::string &out, std::int32_t offset, const Where &where);
    void decodeInto(std::string &out, std::span<const std::uint8_t> bytes) const;
    Expected<std::string> string(std::int32_t offset) const; // "" for -1
    Expected<Guid> guid(std::int32_t offset) const;
    Expected<TypeRef> href(std::int32_t value) const;
    Expected<TypeDesc> typeDesc(std::int32_t word, int depth);
    Expected<Variant> value(std::int32_t word) const;

    // A name or string for an optional field: on failure a warning and "".
    std::string optionalString(std::int32_t offset, const std::string &where);
    void warn(const std::string &message);

    // Kept beside the segments because the header, the directory and the member blocks are
    // addressed from the start of the file, not from a segment.
    ByteReader file_;
    // A segment the file lacks is an empty reader that still has its name, so a lookup in it fails
    // with an error naming the segment and needs no test of its own.
    std::array<ByteReader, seg::Count> seg_;
    Library lib_;
    // The messages already in lib_.warnings, kept as a set so that a repeated one is dropped
    // without searching the list.
    std::set<std::string> warned_;
    // Members share their type descriptions: each is read once, then found by its offset.
    std::unordered_map<std::int32_t, TypeDesc> typeDescCache_;
    // Offsets of the descriptions now being read, from the outermost inwards. Meeting one of them
    // again means the description contains itself.
    std::set<std::int32_t> typeDescInProgress_;
    std::map<std::int32_t, std::int32_t> importFileIndex_; // offset in segment -> library index
};

// Indexed by seg::Segment, so the order here must follow that enum.
const char *const SegmentNames[seg::Count] = {
    "type info table",    "import info", "import files",      "reference table",     "GUID hash",
    "GUID table",         "name hash",   "name table",        "string table",        "type descriptions",
    "array descriptions", "custom data", "custom data GUIDs", "reserved segment 14", "reserved segment 15"};

// Returns the file offset of the directory, which follows the header, perhaps a 4-byte word, and
// one 4-byte offset per type. With 10 types and the flag set, 84 + 4 + 40 = 128 is tried first and
// then 124. The 15 descriptors of 16 bytes must fit, and each must carry the marker, before a
// position is accepted.
Expected<std::uint64_t> Parser::locateSegmentDirectory(const Header &header) const {
    if (header.typeInfoCount < 0)
        return file_.error("header: negative type info count " + std::to_string(header.typeInfoCount));
    // The count is known not to be negative here, and the product is made in 64 bits so that a
    // huge count gives a position past the file instead of wrapping to a small one.
    const std::uint64_t offsets = std::uint64_t{4} * static_cast<std::uint32_t>(header.typeInfoCount);
    const std::uint64_t directorySize = sizeof(SegmentDesc) * seg::Count;
    // The help-DLL word sits before the type info offsets by the flag, but writers disagree:
    // take the position whose segment markers check out, the flagged one first.
    const bool helpDll = (header.varFlags & HelpDllFlag) != 0;
    for (std::uint64_t extra : {std::uint64_t{helpDll ? 4U : 0U}, std::uint64_t{helpDll ? 0U : 4U}}) {
        const std::uint64_t at = sizeof(Header) + extra + offsets;
        if (!file_.contains(at, directorySize)) continue;
        bool markers = true;
        for (int i = 0; i < seg::Count && markers; ++i) {
            auto desc = file_.read<SegmentDesc>(at + static_cast<std::uint64_t>(i) * sizeof(SegmentDesc));
            markers = desc && desc->marker == static_cast<std::int32_t>(SegmentMarker);
        }
        if (markers) return at;
    }
    return file_.error("segment directory not found after " + std::to_string(header.typeInfoCount) +
                       " type info offsets (file size " + hex(file_.size()) + ")");
}

// Errors returned from here end the read of the whole library. Once the library name has been
// read, problems are passed to warn() and the read goes on.
Expected<Library> Parser::parse() {
    auto header = file_.read<Header>(0);
    if (!header) return Error{"header truncated: the file is " + std::to_string(file_.size()) + " bytes"};
    if (header->magic1 != Signature) return Error{"not an MSFT type library (signature " + hex(header->magic1) + ")"};

    auto directory = locateSegmentDirectory(*header);
    if (!directory) return directory.error();
    for (int i = 0; i < seg::Count; ++i) {
        auto desc = file_.read<SegmentDesc>(*directory + static_cast<std::uint64_t>(i) * sizeof(SegmentDesc));
        if (!desc) return desc.error();
        // Offset -1 marks an absent segment. A zero or negative length is treated the same way,
        // which also keeps a negative length from turning into a huge one in the cast below.
        if (desc->offset == -1 || desc->length <= 0) {
            seg_[static_cast<std::size_t>(i)] = ByteReader({}, SegmentNames[i]);
            continue;
        }
        auto segment = file_.sub(static_cast<std::uint32_t>(desc->offset), static_cast<std::uint32_t>(desc->length),
                                 SegmentNames[i]);
        if (!segment)
            return Error{std::string(SegmentNames[i]) + " segment at " + hex(static_cast<std::uint32_t>(desc->offset)) +
                         " length " + hex(static_cast<std::uint32_t>(desc->length)) +
                         " past the end of the file (size " + hex(file_.size()) + ")"};
        seg_[static_cast<std::size_t>(i)] = *segment;
    }

    // The count comes from the header and sizes lib_.types below, so it is first held against the
    // bytes really present: a table of 250 bytes has room for two records of 100, and a count of 3
    // is refused. readType() relies on this for its own read.
    const auto typeCount = static_cast<std::uint64_t>(header->typeInfoCount);
    if (typeCount > seg_[seg::TypeInfoTable].size() / TypeInfoSize)
        return Error{"header: " + std::to_string(typeCount) + " type infos but the type info table holds " +
                     std::to_string(seg_[seg::TypeInfoTable].size() / TypeInfoSize)};

    // Must be set before the first call of name() or string(), which decode with it.
    lib_.lcid = header->lcid;
    // The major version is the low word: 0x00010002 is version 2.1.
    lib_.majorVersion = static_cast<std::uint16_t>(header->version & 0xFFFF);
    lib_.minorVersion = static_cast<std::uint16_t>(header->version >> 16);
    lib_.sysKind = static_cast<SysKind>(header->varFlags & 0xF);
    lib_.flags = header->flags;
    lib_.helpContext = header->helpContext;

    // The one text whose failure ends the read; the help string and help file below only give a
    // warning.
    auto libName = name(header->nameOffset);
    if (!libName) return libName.error().within("library name");
    lib_.name = *libName;
    lib_.doc = optionalString(header->helpString, "library help string");
    lib_.helpFile = optionalString(header->helpFile, "library help file");
    if (header->posGuid != -1) {
        auto libGuid = guid(header->posGuid);
        if (libGuid) lib_.guid = *libGuid;
        else warn(libGuid.error().within("library GUID").message);
    }

    // href() checks a reference against the sizes of importedTypes and types, so both lists must
    // be complete in length before any type is read. Because the types are sized first and filled
    // afterwards, a type may refer to one with a higher index that has not been read yet.
    readImports();
    lib_.types.resize(typeCount);
    for (std::uint64_t i = 0; i < typeCount; ++i) readType(static_cast<int>(i));
    return std::move(lib_);
}

// The list keeps the order in which problems were first met. A message that differs in any way,
// such as in the member it names, counts as a new one.
void Parser::warn(const std::string &message) {
    if (warned_.insert(message).second) lib_.warnings.push_back(message);
}

// The result is a view of the file's own bytes, not a copy. A name is a 12-byte intro followed by
// its characters; the length is the low byte of the intro's last field, so at most 255, and the
// bits above it must be masked off.
Expected<std::span<const std::uint8_t>> Parser::nameBytes(std::int32_t offset) const {
    const ByteReader &table = seg_[seg::NameTable];
    // Tested before the cast to unsigned, so that the message shows the negative number as stored.
    // Callers for whom -1 means no name test for it themselves.
    if (offset < 0) return table.error("name offset " + std::to_string(offset) + " is negative");
    auto intro = table.read<NameIntro>(static_cast<std::uint32_t>(offset));
    if (!intro)
        return table.error("name offset " + hex(static_cast<std::uint32_t>(offset)) + " past the end (size " +
                           hex(table.size()) + ")");
    const std::uint32_t length = intro->nameLength & 0xFF;
    auto chars = table.bytes(static_cast<std::uint32_t>(offset) + sizeof(NameIntro), length);
    if (!chars)
        return table.error("name at " + hex(static_cast<std::uint32_t>(offset)) + " of length " +
                           std::to_string(length) + " past the end (size " + hex(table.size()) + ")");
    return *chars;
}

Expected<std::string> Parser::name(std::int32_t offset) const {
    auto chars = nameBytes(offset);
    if (!chars) return chars.error();
    return decodeLibraryText(*chars, lib_.lcid);
}

// ASCII, as nearly every name is, is the same text in every code page: it is copied as it is
// into the member's own string, with no string made on the way.
void Parser::decodeInto(std::string &out, std::span<const std::uint8_t> bytes) const {
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) { return byte < 0x80; }))
        out.assign(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    else out = decodeLibraryText(bytes, lib_.lcid);
}

// `where` is a callable and runs only on failure, so the text naming the member is not built for
// each good name. An offset of -1 leaves the name empty without a warning; for a function,
// readMembers() may then fill it from an earlier one with the same memid.
template <class Where>
void Parser::readNameInto(std::string &out, std::int32_t offset, const Where &where) {
    if (offset == -1) return;
    auto chars = nameBytes(offset);
    if (chars) decodeInto(out, *chars);
    else warn(chars.error().within(where() + " name").message);
}

// A string is a 16-bit length followed directly by its characters: at offset 0x10 the length is
// read from 0x10 and the text starts at 0x12. Unlike nameBytes(), -1 is accepted here and gives an
// empty string.
Expected<std::string> Parser::string(std::int32_t offset) const {
    if (offset == -1) return std::string();
    const ByteReader &table = seg_[seg::StringTable];
    if (offset < 0) return table.error("string offset " + std::to_string(offset) + " is negative");
    auto length = table.u16(static_cast<std::uint32_t>(offset));
    if (!length)
        return table.error("string offset " + hex(static_cast<std::uint32_t>(offset)) + " past the end (size " +
                           hex(table.size()) + ")");
    auto chars = table.bytes(static_cast<std::uint32_t>(offset) + 2, *length);
    if (!chars)
        return table.error("string at " + hex(static_cast<std::uint32_t>(offset)) + " of length " +
                           std::to_string(*length) + " past the end (size " + hex(table.size()) + ")");
    return decodeLibraryText(*chars, lib_.lcid);
}

// `where` is already composed when this is called, so it serves the library and its types. The
// member readers call string() directly and build their text only after a failure.
std::string Parser::optionalString(std::int32_t offset, const std::string &where) {
    auto text = string(offset);
    if (text) return std::move(*text);
    warn(text.error().within(where).message);
    return {};
}

// A negative offset, -1 included, is an error here; parse() and readType() test for -1 first where
// it means that there is no GUID.
Expected<Guid> Parser::guid(std::int32_t offset) const {
    const ByteReader &table = seg_[seg::GuidTable];
    if (offset < 0) return table.error("GUID offset " + std::to_string(offset) + " is negative");
    auto raw = table.bytes(static_cast<std::uint32_t>(offset), 16);
    if (!raw) return raw.error();
    return Guid::fromBinary(raw->first<16>());
}

// Both record sizes are multiples of 4, which leaves the low two bits free to say which table is
// meant. 0xC8 has them clear and 200 / 100 gives local type 2; 0x19 has one set, and 24 / 12 gives
// imported type 2. An offset that falls between two records is refused, as is one past the list.
// -1 gives an empty reference and no error.
Expected<TypeRef> Parser::href(std::int32_t value) const {
    if (value == -1) return TypeRef{};
    const auto raw = static_cast<std::uint32_t>(value);
    if ((raw & 3) == 0) {
        if (raw % TypeInfoSize != 0 || raw / TypeInfoSize >= lib_.types.size())
            return Error{"type reference " + hex(raw) + " names no type info (the library has " +
                         std::to_string(lib_.types.size()) + ")"};
        return TypeRef{TypeRef::Where::Local, static_cast<std::int32_t>(raw / TypeInfoSize)};
    }
    const std::uint32_t offset = raw & ~3U;
    if (offset % ImportInfoSize != 0 || offset / ImportInfoSize >= lib_.importedTypes.size())
        return Error{"type reference " + hex(raw) + " names no imported type (the library has " +
                     std::to_string(lib_.importedTypes.size()) + ")"};
    return TypeRef{TypeRef::Where::Imported, static_cast<std::int32_t>(offset / ImportInfoSize)};
}

// The import files come first because the imported types name them by byte offset in their
// segment; importFileIndex_ turns such an offset into an index in lib_.importedLibraries.
void Parser::readImports() {
    const ByteReader &files = seg_[seg::ImportFiles];
    std::uint64_t at = 0;
    while (files.contains(at, sizeof(ImportFileHead))) {
        auto head = files.read<ImportFileHead>(at);
        // The length sits above two low bits that are not part of it: a stored 0x31 is 12
        // characters.
        const std::uint32_t length = head->nameSize >> 2;
        auto chars = files.bytes(at + sizeof(ImportFileHead), length);
        if (!chars) {
            warn(chars.error().within("import file at " + hex(at)).message);
            // Where the next record starts depends on this length, so nothing after it can be
            // found. Imported types that name a later file are reported in the second loop.
            break;
        }
        ImportedLibrary imported;
        imported.lcid = head->lcid;
        imported.majorVersion = head->major;
        imported.minorVersion = head->minor;
        imported.fileName = decodeLibraryText(*chars, lib_.lcid);
        auto g = guid(head->guid);
        if (g) imported.guid = *g;
        else warn(g.error().within("import file " + imported.fileName).message);
        // The key is where the record starts and the value is the index the library is about to
        // get, so this has to come before the push_back.
        importFileIndex_[static_cast<std::int32_t>(at)] = static_cast<std::int32_t>(lib_.importedLibraries.size());
        lib_.importedLibraries.push_back(std::move(imported));
        // Records start on 4-byte boundaries. From 0, a head of 14 bytes and a name of 12 end at
        // 26, and the next record is at 28.
        at = (at + sizeof(ImportFileHead) + length + 3) & ~3ULL;
    }

    const ByteReader &infos = seg_[seg::ImportInfo];
    // Whole records only: bytes left over at the end of the segment are ignored, and every read in
    // the loop lies inside it.
    const std::uint64_t count = infos.size() / ImportInfoSize;
    for (std::uint64_t i = 0; i < count; ++i) {
        auto info = infos.read<msft::ImportInfo>(i * ImportInfoSize);
        ImportedType type;
        type.kind = static_cast<TypeKind>((info->flags >> 24) & 0x7);
        auto file = importFileIndex_.find(info->importFile);
        if (file == importFileIndex_.end())
            warn("imported type " + std::to_string(i) + ": import file offset " +
                 hex(static_cast<std::uint32_t>(info->importFile)) + " names no import file");
        else type.library = file->second;
        // The same field holds either an offset in the GUID table or an index in the imported
        // library's types, and the flag says which.
        if (info->flags & ImportIsGuidFlag) {
            auto g = guid(info->guidOrIndex);
            if (g) type.guid = *g;
            else warn(g.error().within("imported type " + std::to_string(i)).message);
        } else {
            type.typeIndex = info->guidOrIndex;
        }
        // Added even when its library or GUID could not be found. href() takes the position in
        // this list from the record's offset, so leaving one out would shift every later
        // reference.
        lib_.importedTypes.push_back(type);
    }
}

// A negative word is a built-in type complete in itself; any other is the offset of an 8-byte
// record. What the record's second word means depends on its type: another type word for a pointer
// or safe array, an offset among the array descriptions for a fixed array, a reference for href()
// for a user-defined type.
Expected<TypeDesc> Parser::typeDesc(std::int32_t word, int depth) {
    if (word < 0) {
        TypeDesc desc;
        desc.vt = static_cast<std::uint16_t>(static_cast<std::uint32_t>(word) & vt::TypeMask);
        // These need an element, bounds or a reference, for which the word has no room. Letting
        // them through would give callers a pointer or array without its element.
        if (desc.vt == vt::Ptr || desc.vt == vt::SafeArray || desc.vt == vt::CArray || desc.vt == vt::UserDefined)
            return Error{"built-in type word " + hex(static_cast<std::uint32_t>(word)) + " names a composite type"};
        return desc;
    }
    // Bounds the recursion for a long chain that never repeats an offset, which the test for
    // self-reference below would not stop. Callers start at 0, so depth 32 is still read and 33 is
    // refused.
    if (depth > MaxTypeDescDepth)
        return Error{"type description at " + hex(static_cast<std::uint32_t>(word)) + " nests too deeply"};
    if (auto cached = typeDescCache_.find(word); cached != typeDescCache_.end()) return cached->second;
    if (!typeDescInProgress_.insert(word).second)
        return Error{"type description at " + hex(static_cast<std::uint32_t>(word)) + " refers to itself"};
    // Takes the offset off again on every way out, the error returns included. Otherwise a
    // description that failed once would be reported as referring to itself the next time a member
    // used it.
    struct Guard {
        std::set<std::int32_t> &set;
        std::int32_t key;
        ~Guard() { set.erase(key); }
    } guard{typeDescInProgress_, word};

    const ByteReader &table = seg_[seg::TypeDescTable];
    const auto offset = static_cast<std::uint32_t>(word);
    auto first = table.u32(offset);
    auto second = table.i32(offset + 4);
    if (!first || !second)
        return table.error("type description offset " + hex(offset) + " past the end (size " + hex(table.size()) + ")");
    TypeDesc desc;
    desc.vt = static_cast<std::uint16_t>(*first & vt::TypeMask);
    switch (desc.vt) {
    case vt::Ptr:
    case vt::SafeArray: {
        auto element = typeDesc(*second, depth + 1);
        if (!element) return element.error();
        // Held by shared pointer to const, so the copy in the cache and those given to members
        // have one element in common.
        desc.element = std::make_shared<const TypeDesc>(std::move(*element));
        break;
    }
    // An array record is the element's type word, a 16-bit number of dimensions at +4 and the
    // bounds from +8, each 8 bytes with the element count before the lower bound. Two dimensions
    // at 0x10 have their bounds at 0x18 and 0x20.
    case vt::CArray: {
        const ByteReader &arrays = seg_[seg::ArrayDescs];
        const auto at = static_cast<std::uint32_t>(*second);
        auto elementWord = arrays.i32(at);
        auto dims = arrays.u16(at + 4);
        // The reads above report failure instead of going out of range, so the sign of the offset
        // can be tested together with their results.
        if (*second < 0 || !elementWord || !dims)
            return arrays.error("array description offset " + hex(at) + " past the end (size " + hex(arrays.size()) +
                                ")");
        auto bounds = arrayBytes(arrays, at + 8ULL, *dims, 8);
        if (!bounds) return bounds.error();
        for (std::uint16_t d = 0; d < *dims; ++d) {
            ArrayBound bound;
            std::memcpy(&bound.elements, bounds->data() + d * 8, 4);
            std::memcpy(&bound.lowerBound, bounds->data() + d * 8 + 4, 4);
            desc.bounds.push_back(bound);
        }
        auto element = typeDesc(*elementWord, depth + 1);
        if (!element) return element.error();
        desc.element = std::make_shared<const TypeDesc>(std::move(*element));
        break;
    }
    case vt::UserDefined: {
        auto ref = href(*second);
        if (!ref) return ref.error();
        desc.ref = *ref;
        break;
    }
    default: break;
    }
    // Reached only on success. A description that cannot be read is tried again for each member
    // using it, and each of them gets its own warning.
    typeDescCache_.emplace(word, desc);
    return desc;
}

// A constant or default value is either packed into the word, when its top bit is set, or stored
// in the custom data segment at the offset the word gives. 0x8C000005 is packed: bits 26-30 hold
// 3, the type I4, and the low 26 bits hold 5.
Expected<Variant> Parser::value(std::int32_t word) const {
    Variant v;
    if (word < 0) {
        // Small values sit in the word itself: the variant type in bits 26-30, the value below.
        const auto raw = static_cast<std::uint32_t>(word);
        v.vt = static_cast<std::uint16_t>((raw >> 26) & 0x1F);
        const std::uint32_t bits = raw & 0x3FFFFFF;
        switch (v.vt) {
        // The 16-bit and 8-bit signed kinds are cut to their width so that the sign comes back:
        // 0xAC00FFFF is the Bool -1, not 65535. Other signed kinds take the 26 bits as they are
        // and so never come out negative.
        case vt::I2:
        case vt::Bool: v.value = std::int64_t{static_cast<std::int16_t>(bits & 0xFFFF)}; break;
        case vt::I1: v.value = std::int64_t{static_cast<std::int8_t>(bits & 0xFF)}; break;
        case vt::UI1:
        case vt::UI2:
        case vt::UI4:
        case vt::UInt:
        case vt::UI8: v.value = std::uint64_t{bits}; break;
        default: v.value = std::int64_t{bits}; break;
        }
        return v;
    }
    // A stored value is a 16-bit variant type followed directly by its data, which therefore
    // starts at +2.
    const ByteReader &data = seg_[seg::CustomData];
    const auto at = static_cast<std::uint32_t>(word);
    auto type = data.u16(at);
    if (!type) return data.error("value offset " + hex(at) + " past the end (size " + hex(data.size()) + ")");
    v.vt = *type;
    auto fixed = [&](std::uint64_t size) { return data.bytes(at + 2ULL, size); };
    // The argument only supplies the type to read. The bytes are copied out with memcpy because
    // the file promises no alignment for them.
    auto as = [&](auto sample) -> Expected<decltype(sample)> {
        auto raw = fixed(sizeof(sample));
        if (!raw) return raw.error();
        decltype(sample) out;
        std::memcpy(&out, raw->data(), sizeof(out));
        return out;
    };
// Reads a CType, stores it widened to Stored and ends the case, so the cases that use it need no
// break and do not fall into the next one. On a failed read it returns from value() itself.
#define QM_VALUE(CType, Stored)                                                                                        \
    {                                                                                                                  \
        auto x = as(CType{});                                                                                          \
        if (!x) return x.error();                                                                                      \
        v.value = static_cast<Stored>(*x);                                                                             \
        break;                                                                                                         \
    }
    switch (v.vt) {
    case vt::Empty:
    case vt::Null: break;
    case vt::I2:
    case vt::Bool: QM_VALUE(std::int16_t, std::int64_t)
    case vt::I1: QM_VALUE(std::int8_t, std::int64_t)
    case vt::UI1: QM_VALUE(std::uint8_t, std::uint64_t)
    case vt::UI2: QM_VALUE(std::uint16_t, std::uint64_t)
    case vt::I4:
    case vt::Int:
    case vt::Error:
    case vt::HResult: QM_VALUE(std::int32_t, std::int64_t)
    case vt::UI4:
    case vt::UInt: QM_VALUE(std::uint32_t, std::uint64_t)
    case vt::R4: QM_VALUE(float, double)
    case vt::R8:
    case vt::Date: QM_VALUE(double, double)
    case vt::Cy:
    case vt::I8:
    case vt::Decimal: QM_VALUE(std::int64_t, std::int64_t)
    case vt::UI8: QM_VALUE(std::uint64_t, std::uint64_t)
    case vt::Bstr:
    case vt::LpStr:
    case vt::LpWStr: {
        // Strings have a 32-bit length at +2 and their characters from +6, where those in the
        // string table have a 16-bit one. A length of -1 is an empty string.
        auto length = data.i32(at + 2ULL);
        if (!length) return length.error().within("string value at " + hex(at));
        if (*length == -1) {
            v.value = std::string();
            break;
        }
        // A length such as -2 becomes a huge unsigned one in the cast; the sign is tested below
        // together with the result, so it is refused either way.
        auto chars = data.bytes(at + 6ULL, static_cast<std::uint32_t>(*length));
        if (*length < 0 || !chars)
            return data.error("string value at " + hex(at) + " of length " + std::to_string(*length) + " past the end");
        v.value = decodeLibraryText(*chars, lib_.lcid);
        break;
    }
    default: break; // a kind of value that a file cannot hold: kept as its type alone
    }
#undef QM_VALUE
    return v;
}

// Fills the slot that parse() has already made. The index in the file is the index in lib_.types,
// and local references depend on that, so a damaged type keeps its slot with whatever could be
// read.
void Parser::readType(int index) {
    const std::string where = "type info " + std::to_string(index);
    TypeInfo &type = lib_.types[static_cast<std::size_t>(index)];
    auto base = seg_[seg::TypeInfoTable].read<TypeInfoBase>(static_cast<std::uint64_t>(index) * TypeInfoSize);
    if (!base) { // cannot happen: the table size was checked against the count
        warn(base.error().within(where).message);
        return;
    }
    const std::uint32_t kind = base->typeKind & 0xF;
    // The four bits can hold numbers beyond the last known kind. Such a type is kept as a record
    // so that its name and members can still be read, and no other case of the switch below reads
    // datatype1 for it.
    if (kind > static_cast<std::uint32_t>(TypeKind::Union)) {
        warn(where + ": unknown type kind " + std::to_string(kind));
        type.kind = TypeKind::Record;
    } else {
        type.kind = static_cast<TypeKind>(kind);
    }
    // A typeKind of 0x2003 is kind 3 with alignment 4: bits 11-15 hold the alignment itself.
    type.alignment = static_cast<std::uint16_t>((base->typeKind >> 11) & 0x1F);
    auto typeName = name(base->nameOffset);
    if (typeName) {
        type.name = *typeName;
    } else {
        warn(typeName.error().within(where + " name").message);
        // Gives a type without a readable name one that differs by index, so that later warnings
        // can still point to it.
        type.name = "Type" + std::to_string(index);
    }
    const std::string named = where + " (" + type.name + ")";
    type.doc = optionalString(base->docStringOffset, named + " help string");
    type.helpContext = base->helpContext;
    type.flags = base->flags;
    type.majorVersion = static_cast<std::uint16_t>(base->version & 0xFFFF);
    type.minorVersion = static_cast<std::uint16_t>(base->version >> 16);
    type.size = base->size;
    if (base->posGuid != -1) {
        auto g = guid(base->posGuid);
        if (g) type.guid = *g;
        else warn(g.error().within(named + " GUID").message);
    }

    // What datatype1 holds depends on the kind: a type word, the start of a reference chain, a
    // single reference or a string offset. It has to be read only in the case that matches.
    switch (type.kind) {
    case TypeKind::Alias: {
        auto aliased = typeDesc(base->datatype1, 0);
        if (aliased) type.aliased = *aliased;
        else warn(aliased.error().within(named + " aliased type").message);
        break;
    }
    // The interfaces form a linked list in the reference table. The walk stops at the stored
    // count, at -1, at a record outside the table or at one already visited, whichever comes
    // first.
    case TypeKind::CoClass: {
        std::int32_t at = base->datatype1;
        std::set<std::int32_t> seen;
        for (int i = 0; i < base->implTypeCount && at != -1; ++i) {
            const std::string which = named + ": implemented interface " + std::to_string(i);
            if (!seen.insert(at).second) {
                warn(which + ": the reference chain returns to " + hex(static_cast<std::uint32_t>(at)));
                break;
            }
            auto ref = seg_[seg::RefTable].read<RefRecord>(static_cast<std::uint32_t>(at));
            if (at < 0 || !ref) {
                warn(which + " at reference " + hex(static_cast<std::uint32_t>(at)) +
                     " past the reference table (size " + hex(seg_[seg::RefTable].size()) + ")");
                break;
            }
            // A target that cannot be resolved is left out but the chain goes on, so impls may be
            // shorter than implTypeCount.
            auto target = href(ref->refType);
            if (target) type.impls.push_back(ImplType{*target, ref->flags});
            else warn(target.error().within(named + " implemented interface").message);
            at = ref->next;
        }
        break;
    }
    // At most one entry is added here, the base interface, with no flags. -1 means there is none.
    case TypeKind::Interface:
    case TypeKind::Dispatch: {
        if (base->datatype1 != -1) {
            auto target = href(base->datatype1);
            if (target) type.impls.push_back(ImplType{*target, 0});
            else warn(target.error().within(named + " base interface").message);
        }
        break;
    }
    case TypeKind::Module: {
        if (base->datatype1 != -1) {
            auto dll = string(base->datatype1);
            if (dll) type.dllName = *dll;
        }
        break;
    }
    default: break;
    }
    // Comes last because the warnings for members name the type, which needs type.name to be set.
    readMembers(index, *base, type);
}

// A member block is a 4-byte length, that many bytes of records, then three tables of 4-byte
// words: memids, name offsets and record offsets. Each table lists the functions first and the
// variables after them. With 2 functions and 1 variable the tables take 36 bytes, and the
// variable's record offset is word 2 * 3 + 2 = 8, at byte 32.
void Parser::readMembers(int typeIndex, const TypeInfoBase &base, TypeInfo &type) {
    const std::uint32_t funcCount = base.elementCount & 0xFFFF;
    const std::uint32_t varCount = base.elementCount >> 16;
    const std::uint32_t count = funcCount + varCount;
    // Has to come before memOffset is used: for a type without members it may point past the end
    // of the file.
    if (count == 0) return;
    const std::string where = "type info " + std::to_string(typeIndex) + " (" + type.name + ")";
    auto fail = [&](const std::string &message) { warn(where + ": " + message + "; its members are left out"); };

    if (base.memOffset < 0) return fail("member block offset is negative");
    const auto blockAt = static_cast<std::uint32_t>(base.memOffset);
    auto length = file_.i32(blockAt);
    if (!length || *length < 0) return fail("member block at " + hex(blockAt) + " cannot be read");
    auto records = file_.sub(blockAt + 4ULL, static_cast<std::uint32_t>(*length), "member records of " + where);
    if (!records) return fail("member records at " + hex(blockAt + 4ULL) + " past the end of the file");
    const std::uint64_t arraysAt = blockAt + 4ULL + static_cast<std::uint32_t>(*length);
    // This one check covers all three tables, which is why entry() below can copy without testing.
    // Both counts are 16-bit, so the sum and the product cannot overflow.
    auto arrays = arrayBytes(file_, arraysAt, 3ULL * count, 4);
    if (!arrays) return fail(std::to_string(count) + " members: member tables past the end of the file");
    auto entry = [&](std::uint32_t table, std::uint32_t i) {
        std::int32_t out;
        std::memcpy(&out, arrays->data() + (table * count + i) * 4, 4);
        return out;
    };

    // Members are read in place: one left out is taken off again.
    type.funcs.reserve(funcCount);
    type.vars.reserve(varCount);
    for (std::uint32_t i = 0; i < funcCount; ++i) {
        Func &func = type.funcs.emplace_back();
        // When one is left out the later functions move up, so a position in type.funcs can be
        // lower than the index in the file. Warnings use the file's index.
        if (!readFunc(*records, static_cast<std::uint32_t>(entry(2, i)), entry(0, i), entry(1, i), where, i, func)) {
            type.funcs.pop_back();
            continue;
        }
        // The second accessor of a property pair may carry no name of its own.
        if (func.name.empty())
            for (const Func &earlier : type.funcs)
                if (&earlier != &func && earlier.memid == func.memid && !earlier.name.empty()) func.name = earlier.name;
    }
    // The tables are shared with the functions, so variable i is at funcCount + i in each of them.
    for (std::uint32_t i = 0; i < varCount; ++i) {
        Var &var = type.vars.emplace_back();
        if (!readVar(*records, static_cast<std::uint32_t>(entry(2, funcCount + i)), entry(0, funcCount + i),
                     entry(1, funcCount + i), where, i, var))
            type.vars.pop_back();
    }
}

// A record is read from both ends: the 24-byte head, then optional 4-byte fields, and at the end
// the parameters, preceded by one default-value word each if the flag is set. With 80 bytes and 2
// parameters with defaults the tail is 2 * 16 = 32: optional fields fill 24 to 47, defaults start
// at 48 and parameters at 56. Returns false only when the record's sizes do not hold together; an
// unreadable name, type or value gives a warning and the function stays.
bool Parser::readFunc(const ByteReader &records, std::uint32_t recordOffset, std::int32_t memid,
                      std::int32_t nameOffset, const std::string &owner, std::uint32_t index, Func &func) {
    const auto where = [&] { return owner + " function " + std::to_string(index); };
    auto head = records.read<FuncRecordHead>(recordOffset);
    if (!head) {
        warn(where() + ": record offset " + hex(recordOffset) + " past the member records; left out");
        return false;
    }
    const std::uint32_t size = head->info & 0xFFFF;
    const std::int32_t params = head->paramCount;
    const bool hasDefaults = (head->fkccic & FuncHasDefaults) != 0;
    // Signed and 64 bits wide, since the count may still be negative here; that case is caught
    // first below, before the tail is compared.
    const std::int64_t tail = std::int64_t{params} * (ParamInfoSize + (hasDefaults ? 4 : 0));
    // One message per defect: a single "does not fit" would not say which check failed.
    auto sized = [&] { return "record of " + std::to_string(size) + " bytes"; };
    std::string problem;
    if (params < 0) problem = "negative parameter count " + std::to_string(params);
    else if (size < sizeof(FuncRecordHead))
        problem = sized() + " is shorter than its fixed part (" + std::to_string(sizeof(FuncRecordHead)) + " bytes)";
    else if (!records.contains(recordOffset, size))
        problem =
            sized() + " at " + hex(recordOffset) + " runs past the member records (size " + hex(records.size()) + ")";
    else if (tail > std::int64_t{size} - std::int64_t{sizeof(FuncRecordHead)})
        problem = sized() + " cannot hold " + std::to_string(params) + " parameters";
    if (!problem.empty()) {
        warn(where() + ": " + problem + "; left out");
        return false;
    }
    // Checked above to lie inside the records: reads from it cannot fail and need no name.
    const ByteReader record(records.span().subspan(recordOffset, size), std::string());
    // Cannot go below 24, because the tail was found to fit behind the fixed part.
    const std::uint32_t optionalEnd = size - static_cast<std::uint32_t>(tail);
    // A record holds only as many optional fields as it has room for. One that would reach into
    // the defaults or parameters counts as missing, else their bytes would be taken for a help
    // context or string offset.
    auto optionalField = [&](std::uint32_t at) -> std::optional<std::int32_t> {
        if (at + 4 > optionalEnd) return std::nullopt;
        return *record.i32(at);
    };

    func.memid = memid;
    readNameInto(func.name, nameOffset, where);
    // One word packs these three with the flags: 0x1411 is function kind 1, invoke kind 2 and
    // calling convention 4, with the bit for default values set.
    func.funcKind = static_cast<FuncKind>(head->fkccic & 0x7);
    func.invokeKind = static_cast<std::int32_t>((head->fkccic >> 3) & 0xF);
    func.callConv = static_cast<std::int32_t>((head->fkccic >> 8) & 0xF);
    // The lowest bit is not part of the offset: 0x1D becomes 0x1C.
    func.vtableOffset = head->vtableOffset & ~1;
    func.flags = head->flags & 0xFFFF;
    func.optionalCount = head->optionalCount;
    if (auto help = optionalField(24)) func.helpContext = static_cast<std::uint32_t>(*help);
    if (auto doc = optionalField(28); doc && *doc != -1) {
        auto text = string(*doc);
        if (text) func.doc = std::move(*text);
        else warn(text.error().within(where() + " help string").message);
    }
    // Both 0 and -1 mean that there is no entry point. The flag decides between an ordinal, which
    // is only the low word, and an offset in the string table.
    if (auto entry = optionalField(32); entry && *entry != -1 && *entry != 0) {
        if (head->fkccic & FuncEntryIsOrdinal) {
            func.entryOrdinal = *entry & 0xFFFF;
        } else {
            auto text = string(*entry);
            if (text) func.entryName = std::move(*text);
            else warn(text.error().within(where() + " entry point").message);
        }
    }

    auto result = typeDesc(head->dataType, 0);
    if (result) func.result = std::move(*result);
    else warn(result.error().within(where() + " result type").message);

    const std::uint32_t paramsAt = size - static_cast<std::uint32_t>(params) * ParamInfoSize;
    // Has a meaning only if the record holds defaults. Without them it can point into the head or
    // wrap below zero, so it may be used only under hasDefaults.
    const std::uint32_t defaultsAt = paramsAt - static_cast<std::uint32_t>(params) * 4;
    func.params.reserve(static_cast<std::size_t>(params));
    for (std::int32_t p = 0; p < params; ++p) {
        const auto paramWhere = [&] { return where() + " parameter " + std::to_string(p); };
        // Read without a test because the tail was found to fit into the record. Each parameter is
        // added whether or not its name and type can be read, so positions stay those of the file.
        auto info = *record.read<ParamInfo>(paramsAt + static_cast<std::uint32_t>(p) * ParamInfoSize);
        Param &param = func.params.emplace_back();
        param.flags = info.flags;
        readNameInto(param.name, info.nameOffset, paramWhere);
        auto type = typeDesc(info.dataType, 0);
        if (type) param.type = std::move(*type);
        else warn(type.error().within(paramWhere() + " type").message);
        // The flag alone is not enough: a record without the default words has nothing to read,
        // and the offset would be wrong.
        if ((param.flags & paramflag::HasDefault) && hasDefaults) {
            auto v = value(*record.i32(defaultsAt + static_cast<std::uint32_t>(p) * 4));
            if (v) param.defaultValue = std::move(*v);
            else warn(v.error().within(paramWhere() + " default value").message);
        }
        // After this a parameter has the flag only if it also has a value, whether the words were
        // missing or the value could not be read.
        if ((param.flags & paramflag::HasDefault) && !param.defaultValue) param.flags &= ~paramflag::HasDefault;
    }
    return true;
}

// Like readFunc() but with nothing at the end of the record, so the optional fields may run up to
// its full length. They start at 20, after the shorter fixed part.
bool Parser::readVar(const ByteReader &records, std::uint32_t recordOffset, std::int32_t memid, std::int32_t nameOffset,
                     const std::string &owner, std::uint32_t index, Var &var) {
    const auto where = [&] { return owner + " variable " + std::to_string(index); };
    auto head = records.read<VarRecordHead>(recordOffset);
    // A head that cannot be read counts as size 0, which the test below refuses along with records
    // that are too short or run past the block.
    const std::uint32_t size = head ? (head->info & 0xFFFF) : 0;
    if (!head || size < sizeof(VarRecordHead) || !records.contains(recordOffset, size)) {
        warn(where() + ": record at " + hex(recordOffset) + " does not fit the member records; left out");
        return false;
    }
    const ByteReader record(records.span().subspan(recordOffset, size), std::string());
    auto optionalField = [&](std::uint32_t at) -> std::optional<std::int32_t> {
        if (at + 4 > size) return std::nullopt;
        return *record.i32(at);
    };

    var.memid = memid;
    readNameInto(var.name, nameOffset, where);
    var.varKind = static_cast<VarKind>(head->varKind & 0x3);
    var.flags = head->flags & 0xFFFF;
    if (auto help = optionalField(20)) var.helpContext = static_cast<std::uint32_t>(*help);
    if (auto doc = optionalField(24); doc && *doc != -1) {
        auto text = string(*doc);
        if (text) var.doc = std::move(*text);
        else warn(text.error().within(where() + " help string").message);
    }
    auto type = typeDesc(head->dataType, 0);
    if (type) var.type = std::move(*type);
    else warn(type.error().within(where() + " type").message);
    // The same word serves two purposes. For a constant it goes to value(), as a packed value or
    // an offset in the custom data; for the other kinds it is the field's offset, and var.value is
    // left unset.
    if (var.varKind == VarKind::Const) {
        auto v = value(head->offsValue);
        if (v) var.value = std::move(*v);
        else warn(v.error().within(where() + " value").message);
    } else {
        var.instanceOffset = static_cast<std::uint32_t>(head->offsValue);
    }
    return true;
}

} // namespace

// A new Parser for every call, because parse() gives its model away and the caches belong to one
// file.
Expected<Library> readMsftLibrary(const ByteReader &bytes) { return Parser(bytes).parse(); }

} // namespace qm::typelib
