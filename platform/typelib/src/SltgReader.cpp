/*
 * Turns the bytes of an SLTG library into a Library value and keeps what it can of a damaged one.
 * Control runs from parse through readBlockChain, which cuts the file into blocks, reads the
 * library block for the type list, name table and help table, and then hands each type's block to
 * readType. Trouble in the header, the chain or the library block comes back as an Error, while
 * trouble inside a type becomes a warning and costs only the part concerned. Order matters: names
 * need names_, text needs lib_.lcid, and type words need the members_ and refs_ of the current
 * type, so readType replaces those two before it reads members.
 */
#include "qm/typelib/SltgReader.h"

#include "SltgHelpText.h"
#include "SltgLayout.h"
#include "qm/CodePage.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::typelib {
namespace {

using namespace sltg;

// Limits of the reader: beyond them an input is taken to be forged.
//
// Type words nest (pointer to pointer to ...); real ones are a few levels deep.
constexpr int MaxTypeDepth = 32;
// More dimensions than any declaration has; a larger count is a forged one.
constexpr std::uint16_t MaxArrayDimensions = 64;
// A name or import string longer than this is taken to have lost its NUL.
constexpr std::size_t MaxNameLength = 0x10000;
// Decoding help strings may read each bit of the file this many times over, all strings together.
constexpr std::uint64_t HelpBitsPerFileBit = 8;

// Reads fields one after another, remembering the first that did not fit; a failed read gives 0.
class Cursor {
public:
    // Keeps a reference to the reader instead of a copy, so the ByteReader must outlive the
    // cursor.
    Cursor(const ByteReader &bytes, std::uint64_t at) : bytes_(bytes), at_(at) {}

    // After a failure this stays at the start of the field that did not fit, since take moves on
    // only when it succeeds.
    std::uint64_t at() const { return at_; }
    bool ok() const { return !error_; }
    // Valid only when ok() is false: it dereferences the optional without a test.
    const Error &error() const { return *error_; }

    // Once an error is set, later reads do nothing, so a caller can read a whole record and test
    // ok() once at the end. An empty result does not by itself mean failure, as a length of 0
    // gives one too; ok() tells the two apart.
    std::span<const std::uint8_t> take(std::uint64_t length) {
        if (error_) return {};
        auto raw = bytes_.bytes(at_, length);
        if (!raw) {
            error_ = raw.error();
            return {};
        }
        at_ += length;
        return *raw;
    }
    void skip(std::uint64_t length) { (void)take(length); }
    // Copying the bytes avoids any demand on their alignment in the file. The copy is in host byte
    // order, so the little-endian fields come out right on a little-endian host.
    template <class T>
    T read() {
        const auto raw = take(sizeof(T));
        T value{};
        if (!raw.empty()) std::memcpy(&value, raw.data(), sizeof(T));
        return value;
    }
    std::uint8_t u8() { return read<std::uint8_t>(); }
    std::uint16_t u16() { return read<std::uint16_t>(); }
    std::uint32_t u32() { return read<std::uint32_t>(); }
    // The size test is needed because first<16>() on the empty span of a failed read would be
    // undefined.
    Guid guid() {
        const auto raw = take(16);
        return raw.size() == 16 ? Guid::fromBinary(raw.first<16>()) : Guid();
    }
    // A 16-bit byte count (0xFFFF: none) and that many bytes.
    std::optional<std::span<const std::uint8_t>> counted() {
        // Bytes 03 00 41 42 43 give a span of three bytes and move the cursor by five; FF FF gives
        // nullopt and moves it by two. A failed count also gives nullopt, so callers must look at
        // ok() to tell "none" from "cut off". A count of 0 is a present but empty span.
        const std::uint16_t length = u16();
        if (!ok() || length == None) return std::nullopt;
        return take(length);
    }

private:
    const ByteReader &bytes_;
    std::uint64_t at_;
    std::optional<Error> error_;
};

std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}
// The span points into the string and must not outlive it. decodeHelp uses it within a single
// expression for that reason.
std::span<const std::uint8_t> asBytes(const std::string &text) {
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// Names a part of the file in warnings, composed only when one is made: a library has tens of
// thousands of members and nearly never a warning.
class Where {
public:
    // Stores the address of the text, so the string must live as long as this object and its
    // children; a temporary must not be passed.
    explicit Where(const std::string &text) : text_(&text) {}
    // Children point at their parent, which forms a chain through the stack frames of the calling
    // methods. No text is built here, and the parent must outlive the child.
    Where(const Where &parent, const char *part, std::optional<std::size_t> index = std::nullopt)
        : parent_(&parent), part_(part), index_(index) {}

    // Builds the text from the root down by recursion. A root "type 3 (Foo)" with the parts "
    // function" 2 and " parameter" 0 gives "type 3 (Foo) function 2 parameter 0"; a part without
    // an index adds only its own text.
    std::string str() const {
        if (text_) return *text_;
        std::string out = parent_->str() + part_;
        if (index_) out += " " + std::to_string(*index_);
        return out;
    }
    friend std::string operator+(const Where &where, const std::string &more) { return where.str() + more; }
    friend std::string operator+(const Where &where, const char *more) { return where.str() + more; }

private:
    const std::string *text_ = nullptr;
    const Where *parent_ = nullptr;
    const char *part_ = "";
    std::optional<std::size_t> index_;
};

// Entries are numbered from 1 in the links, so a `next` of 0 ends the chain. `indexName` is a byte
// offset into the index area, and the block's position is not stored: it follows from the lengths
// of the blocks before it.
struct BlockEntry {
    std::uint32_t length = 0;
    std::uint16_t indexName = 0;
    std::uint16_t next = 0;
};

// One entry of the library's type list.
struct TypeListEntry {
    std::string indexName;
    std::uint16_t nameOffset = None;
    // Still encoded here; readType decodes it once the help table has been loaded.
    std::span<const std::uint8_t> help;
    std::uint32_t helpContext = 0;
    Guid guid;
    std::uint16_t kind = 0;
};

// Serves a single parse, as parse moves lib_ out at the end. It refers to the caller's reader,
// which must stay alive meanwhile.
class Parser {
public:
    explicit Parser(const ByteReader &file) : file_(file) {}

    Expected<Library> parse();

private:
    Expected<void> readBlockChain(std::uint16_t entryCount, std::uint16_t first, std::uint64_t blocksAt);
    Expected<void> readLibraryBlock(const ByteReader &block);
    Expected<void> readNameTable(const ByteReader &block, std::uint32_t offset);
    void readType(std::size_t index, const ByteReader &block);
    void readRefTable(const ByteReader &block, std::uint32_t offset, const std::string &where);
    std::optional<TypeRef> referenceFrom(std::string_view text, const Where &where);
    std::optional<std::int32_t> importedLibrary(std::uint32_t nameOffset, const Where &where);
    void readImpls(const Tail &tail, TypeInfo &type, const Where &where);
    void readFuncs(const Tail &tail, TypeInfo &type, const Where &where);
    void readVars(const Tail &tail, TypeInfo &type, const Where &where);
    bool readFunc(std::uint16_t at, Func &func, std::uint16_t &next, const Where &where);
    bool readVar(std::uint16_t at, Var &var, std::uint16_t &next, const std::string &previousName, const Where &where);

    // Type words at an offset of the member data.
    Expected<TypeDesc> typeAt(std::uint64_t offset);
    // Type words from `at` on, which advances past them.
    Expected<TypeDesc> typeWords(const ByteReader &words, std::uint64_t &at, int depth);
    // A type word stored in a record field of its own: it cannot be followed by more words.
    Expected<TypeDesc> inlineType(std::uint16_t word);
    Expected<TypeRef> reference(std::uint16_t word) const;

    Expected<std::string> name(std::uint16_t offset) const;
    std::string optionalName(std::uint16_t offset, const Where &where);
    std::string text(std::span<const std::uint8_t> bytes) const { return decodeLibraryText(bytes, lib_.lcid); }
    std::string memberHelp(std::uint16_t field, const Where &where);
    std::string decodeHelp(std::span<const std::uint8_t> stream, const Where &where);
    void warn(const std::string &message);

    const ByteReader &file_;
    Library lib_;
    // Messages already given, kept beside the ordered list in lib_.warnings so that a repeat is
    // found without a search through that list.
    std::set<std::string> warned_;
    std::vector<TypeListEntry> typeList_;
    std::vector<ByteReader> typeBlocks_; // by type index; empty when not found
    ByteReader names_;                   // the name table's entries
    HelpTextTable helpTable_;
    // Maps the name table offset of an import string to its index in lib_.importedLibraries, so a
    // library that many references mention is added once.
    std::map<std::uint32_t, std::int32_t> importByNameOffset_;
    // Maps a pair of imported library index and type index to the place in lib_.importedTypes.
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> importedTypeIndex_;
    // Of the type being read: its member data and its reference table.
    ByteReader members_;
    // An entry that could not be resolved stays as nullopt. Dropping it would shift the numbers of
    // the entries after it, and type words refer to entries by number.
    std::vector<std::optional<TypeRef>> refs_;
    // Bits that help strings may still read, shared by all types of the library; at zero
    // decodeHelp leaves strings out.
    std::uint64_t helpBits_ = 0;
    // Number of types according to the header. It sets the length of the type list and the upper
    // limit for references to types of this library.
    std::size_t typeCount_ = 0;
};

void Parser::warn(const std::string &message) {
    if (warned_.insert(message).second) lib_.warnings.push_back(message);
}

// With a stored count of 4 there are 3 entries: two types and the library. The index area then
// starts at 0x24 + 3 * 8 = 60, and the blocks start at 60 + indexSize + 9. The fixed layout gives
// 60 + 13 + 2 * 11 + 9 = 104, which agrees when the index size is 35.
Expected<Library> Parser::parse() {
    lib_.format = LibraryFormat::Sltg;
    Cursor header(file_, 0);
    const std::uint32_t magic = header.u32();
    const std::uint16_t entriesPlusOne = header.u16();
    header.skip(2);
    const std::uint16_t indexSize = header.u16();
    const std::uint16_t firstEntry = header.u16();
    header.skip(HeaderSize - header.at());
    // Tested before the signature, because a failed read gives 0 and a short file would otherwise
    // be reported as having a wrong signature.
    if (!header.ok()) return Error{"header truncated: the file is " + std::to_string(file_.size()) + " bytes"};
    if (magic != Signature) return Error{"not an SLTG type library (signature " + hex(magic) + ")"};
    // Also keeps the subtractions below from wrapping: a stored 0 would become 65535 entries, and
    // a stored 1 would leave no entry to take away for the library.
    if (entriesPlusOne < 2)
        return Error{"header: block count " + std::to_string(entriesPlusOne) + " leaves no library block"};
    const std::uint16_t entryCount = entriesPlusOne - 1;
    typeCount_ = entryCount - 1U;
    const std::uint64_t indexAt = HeaderSize + BlockEntrySize * entryCount;

    // Writers fill in the index size; where it does not lead to the library block, the fixed
    // size per type name does.
    Expected<void> chain = readBlockChain(entryCount, firstEntry, indexAt + indexSize + IndexPadding);
    const std::uint64_t fixedAt = indexAt + IndexStart + IndexNameSize * (entryCount - 1U) + IndexPadding;
    // A second try at the same place would fail the same way, so it is made only if the two starts
    // differ. If it fails as well, the error of the first try is the one returned.
    if (!chain && fixedAt != indexAt + indexSize + IndexPadding) {
        auto second = readBlockChain(entryCount, firstEntry, fixedAt);
        if (second) chain = std::move(second);
    }
    if (!chain) return chain.error();
    return std::move(lib_);
}

// Does the whole read for one guess of where the blocks start: it walks the chain, checks the last
// block's magic, and then reads the library block and the types. parse may call it twice, so
// everything a first try may have stored is reset or overwritten on the way.
Expected<void> Parser::readBlockChain(std::uint16_t entryCount, std::uint16_t first, std::uint64_t blocksAt) {
    auto table = arrayBytes(file_, HeaderSize, entryCount, BlockEntrySize);
    if (!table) return table.error().within("block entries");
    std::vector<BlockEntry> entries(entryCount);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Each entry is four bytes of length, two of index name offset and two of next link.
        // arrayBytes has already checked that the whole table lies in the file.
        std::memcpy(&entries[i].length, table->data() + i * BlockEntrySize, 4);
        std::memcpy(&entries[i].indexName, table->data() + i * BlockEntrySize + 4, 2);
        std::memcpy(&entries[i].next, table->data() + i * BlockEntrySize + 6, 2);
    }
    const std::uint64_t indexAt = HeaderSize + BlockEntrySize * entryCount;
    // blocksAt comes from an unchecked size and may lie past the end of the file, hence the limit
    // for the name lookup.
    const std::uint64_t indexEnd = std::min<std::uint64_t>(blocksAt, file_.size());
    // An offset outside the index area gives an empty name, and a name without a NUL ends where
    // the area does. A bad index name thus does not stop the read; the type can still get its
    // block by place.
    auto indexName = [&](std::uint16_t offset) -> std::string {
        if (indexAt + offset >= indexEnd) return {};
        const auto area = file_.span().subspan(indexAt + offset, indexEnd - indexAt - offset);
        const auto nul = std::find(area.begin(), area.end(), 0);
        return std::string(asText(area.first(static_cast<std::size_t>(nul - area.begin()))));
    };

    // The blocks lie one after another in the order of the chain; the last is the library's.
    struct Block {
        ByteReader bytes;
        std::string indexName;
    };
    std::vector<Block> blocks;
    std::vector<bool> visited(entryCount, false);
    // Positions are running sums of lengths. With a start of 0x100 and lengths 0x40 and 0x30, the
    // blocks are at 0x100 and 0x140 and a third one at 0x170, so the order of the walk decides
    // where each block is found.
    std::uint64_t at = blocksAt;
    for (std::uint16_t number = first; number != 0;) {
        if (number > entryCount)
            return Error{"block chain: entry " + std::to_string(number) + " of " + std::to_string(entryCount) +
                         " does not exist"};
        // Guarantees that the walk ends: each entry can be visited once at most.
        if (visited[number - 1U])
            return Error{"block chain: returns to entry " + std::to_string(number) + " (a cycle of next links)"};
        visited[number - 1U] = true;
        const BlockEntry &entry = entries[number - 1U];
        auto bytes = file_.sub(at, entry.length, "block " + std::to_string(number));
        if (!bytes)
            return Error{"block chain: block " + std::to_string(number) + " at " + hex(at) + " of length " +
                         hex(entry.length) + " past the end of the file (size " + hex(file_.size()) + ")"};
        blocks.push_back({*bytes, indexName(entry.indexName)});
        at += entry.length;
        number = entry.next;
    }
    if (blocks.empty()) return Error{"block chain: the first entry is 0, the library has no blocks"};

    // This magic is the test of the guessed start. A wrong blocksAt normally puts other bytes
    // here, and the error lets parse try the fixed layout. In the message, `at` has already moved
    // past the last block, so its size is taken off again.
    auto library = blocks.back().bytes.u16(0);
    if (!library || *library != LibraryMagic)
        return Error{"library block at " + hex(at - blocks.back().bytes.size()) + ": magic " +
                     (library ? hex(*library) : std::string("missing")) + " where " + hex(LibraryMagic) + " belongs"};
    // An earlier try may have got as far as filling the library, so its contents, warnings and
    // import indexes are dropped together. Stale indexes would point into lists that are now
    // empty.
    lib_ = Library{};
    lib_.format = LibraryFormat::Sltg;
    warned_.clear();
    importByNameOffset_.clear();
    importedTypeIndex_.clear();
    // A file of 1000 bytes gets 8 * 8 * 1000 = 64000 bits.
    helpBits_ = HelpBitsPerFileBit * 8 * std::uint64_t{file_.size()};
    if (auto read = readLibraryBlock(blocks.back().bytes); !read) return read.error().within("library block");

    // Each type's block is the one of its index name; a block without a match goes by its place.
    const std::size_t typeBlocks = blocks.size() - 1;
    typeBlocks_.assign(typeList_.size(), ByteReader());
    // Marks the blocks already given away, so two types with the same index name get two different
    // blocks, in chain order.
    std::vector<bool> used(typeBlocks, false);
    for (std::size_t t = 0; t < typeList_.size(); ++t)
        for (std::size_t b = 0; b < typeBlocks; ++b)
            if (!used[b] && blocks[b].indexName == typeList_[t].indexName) {
                typeBlocks_[t] = blocks[b].bytes;
                used[b] = true;
                break;
            }
    // Runs after all matches by name are made. In a single pass, a type without a match could take
    // by place a block that a later type owns by name. An empty block counts as not found.
    for (std::size_t t = 0; t < typeList_.size(); ++t)
        if (typeBlocks_[t].size() == 0 && t < typeBlocks && !used[t]) {
            typeBlocks_[t] = blocks[t].bytes;
            used[t] = true;
        }
    // Sized in full before any type is read, because readType holds a reference into this vector.
    // Types without a block keep their slot too, so local references can use the type number as an
    // index.
    lib_.types.resize(typeList_.size());
    for (std::size_t t = 0; t < typeList_.size(); ++t) readType(t, typeBlocks_[t]);
    return {};
}

// Starts after the magic, which the caller has checked. Most parts have variable length, so even
// unused fields must be read in turn to reach the ones behind them.
Expected<void> Parser::readLibraryBlock(const ByteReader &block) {
    Cursor c(block, 2);
    c.skip(2);
    const std::uint16_t nameOffset = c.u16();
    // The value 0xFFFF means that there is nothing to skip, not a length of 65535.
    if (const std::uint16_t skip = c.u16(); skip != None) c.skip(skip);
    const auto help = c.counted();
    const auto helpFile = c.counted();
    lib_.helpContext = c.u32();
    const std::uint16_t sysKind = c.u16();
    lib_.lcid = c.u16();
    c.skip(4);
    lib_.flags = c.u16();
    lib_.majorVersion = c.u16();
    lib_.minorVersion = c.u16();
    lib_.guid = c.guid();
    if (!c.ok()) return c.error().within("fixed part");
    lib_.sysKind = static_cast<SysKind>(sysKind & 0xF);

    c.skip(LibraryReservedSize);
    (void)c.u16(); // a type count that readers take from the header instead
    typeList_.clear();
    // A cut entry returns from inside the loop, so on success the list holds exactly typeCount_
    // entries. If the cursor had already failed before the loop, the check after the help table
    // reports it.
    for (std::size_t i = 0; i < typeCount_ && c.ok(); ++i) {
        TypeListEntry &entry = typeList_.emplace_back();
        if (auto indexName = c.counted()) entry.indexName = std::string(asText(*indexName));
        (void)c.counted();
        c.skip(2);
        entry.nameOffset = c.u16();
        // This count is a plain length; unlike in counted(), 0xFFFF has no special meaning here.
        entry.help = c.take(c.u16());
        c.skip(2);
        entry.helpContext = c.u32();
        c.skip(2);
        entry.guid = c.guid();
        entry.kind = c.u16();
        if (!c.ok()) return c.error().within("type list entry " + std::to_string(i));
    }
    // Counted from the start of the library block, not from the current position.
    const std::uint32_t nameTableAt = c.u32();
    const std::uint16_t helpMaxLength = c.u16();
    const std::uint32_t helpTableSize = c.u32();
    const auto helpTable = c.take(helpTableSize);
    if (!c.ok()) return c.error().within("help string decoding table");
    helpTable_ = HelpTextTable(helpTable, helpMaxLength);
    // Must come before the first call of name(), which looks into names_.
    if (auto names = readNameTable(block, nameTableAt); !names) return names.error().within("name table");

    // A library name that cannot be read fails the whole library, whereas type and member names
    // only lead to warnings.
    auto libName = name(nameOffset);
    if (!libName) return libName.error().within("library name");
    lib_.name = std::move(*libName);
    // Read after the name table, as the text needs the library's code page.
    if (help) lib_.doc = text(*help);
    if (helpFile) lib_.helpFile = text(*helpFile);
    return {};
}

// Finds the entries behind the header and the hash table. For offset 0x100 with the short header,
// the size field is at 0x100 + 12 + 0x200 = 0x30C and the entries start at 0x310; the long header
// moves both by 0x20. names_ starts at the first entry, as the name offsets stored elsewhere count
// from there.
Expected<void> Parser::readNameTable(const ByteReader &block, std::uint32_t offset) {
    auto first = block.u16(offset);
    if (!first)
        return Error{"offset " + hex(offset) + " past the end of the library block (size " + hex(block.size()) + ")"};
    const std::uint64_t header = NameTableHeaderSize + (*first == LongNameTableHeader ? LongNameTableExtra : 0);
    const std::uint64_t sizeAt = std::uint64_t{offset} + header + NameHashSize;
    auto size = block.u32(sizeAt);
    if (!size)
        return Error{"size field at " + hex(sizeAt) + " past the end of the library block (size " + hex(block.size()) +
                     ")"};
    auto entries = block.sub(sizeAt + 4, *size, "name table");
    if (!entries)
        return Error{"entries of " + hex(*size) + " bytes at " + hex(sizeAt + 4) +
                     " past the end of the library block (size " + hex(block.size()) + ")"};
    names_ = *entries;
    return {};
}

// The offset leads to an entry header of eight bytes, with the text behind it: offset 0x20 means
// text at 0x28. The first test also covers an empty table, and it must precede subspan, which may
// not start past the end.
Expected<std::string> Parser::name(std::uint16_t offset) const {
    const std::uint64_t at = std::uint64_t{offset} + NameEntryHeaderSize;
    if (at >= names_.size())
        return names_.error("name offset " + hex(offset) + " past the end (size " + hex(names_.size()) + ")");
    // The limit keeps a lookup without a NUL from scanning the whole of a large table. Reaching it
    // is reported the same way as reaching the end.
    const auto rest = names_.span().subspan(at, std::min<std::size_t>(names_.size() - at, MaxNameLength));
    const auto nul = std::find(rest.begin(), rest.end(), 0);
    if (nul == rest.end()) return names_.error("name at " + hex(offset) + " runs past the end without its NUL");
    return text(rest.first(static_cast<std::size_t>(nul - rest.begin())));
}

// Gives an empty name both for "none" and for a bad offset, but warns only about the second, so
// the caller can go on with the record in either case.
std::string Parser::optionalName(std::uint16_t offset, const Where &where) {
    if (offset == None) return {};
    auto found = name(offset);
    if (found) return std::move(*found);
    warn(found.error().within(where.str()).message);
    return {};
}

std::string Parser::memberHelp(std::uint16_t field, const Where &where) {
    if (field == None) return {};
    // Writers without a decoding table store a name table offset; with one, the field is the
    // offset of a compressed string in the member data.
    if (helpTable_.empty()) return optionalName(field, Where(where, " help string"));
    // Needed before subspan, whose start may not lie past the end.
    if (field >= members_.size()) {
        warn(where + " help string: offset " + hex(field) + " past the member data (size " + hex(members_.size()) +
             ")");
        return {};
    }
    // No length is stored with the string, so the decoder is handed everything up to the end of
    // the member data.
    return decodeHelp(members_.span().subspan(field), where);
}

// The limit covers all strings together because many records may point into the same long stream.
// With a limit per string, the work could grow with the number of records times the size of the
// data.
std::string Parser::decodeHelp(std::span<const std::uint8_t> stream, const Where &where) {
    if (helpBits_ == 0) {
        warn(where + " help string: the help strings read so far have used every bit of the file " +
             std::to_string(HelpBitsPerFileBit) + " times; this one and those after it are left out");
        return {};
    }
    return text(asBytes(helpTable_.decode(stream, helpBits_)));
}

// Fills in what the type list knows before it turns to the block, so a type whose block is absent
// or broken still has its name, GUID and help context. The early returns keep the type in the
// library without members.
void Parser::readType(std::size_t index, const ByteReader &block) {
    TypeInfo &type = lib_.types[index];
    const TypeListEntry &entry = typeList_[index];
    const std::string at = "type " + std::to_string(index);
    auto typeName = name(entry.nameOffset);
    if (typeName) type.name = std::move(*typeName);
    else {
        warn(typeName.error().within(at + " name").message);
        type.name = "Type" + std::to_string(index);
    }
    const std::string where = at + " (" + type.name + ")";
    type.guid = entry.guid;
    type.helpContext = entry.helpContext;
    if (!entry.help.empty()) {
        if (helpTable_.empty()) warn(where + " help string: the library has no table to decode it");
        else type.doc = decodeHelp(entry.help, Where(where));
    }
    // Provisional: the kind byte in the type's own block replaces it if the block header can be
    // read.
    type.kind = entry.kind <= static_cast<std::uint16_t>(TypeKind::Union) ? static_cast<TypeKind>(entry.kind)
                                                                          : TypeKind::Record;
    if (block.size() == 0) {
        warn(where + ": no block of the file has its index name \"" + entry.indexName + "\"; its members are left out");
        return;
    }

    Cursor c(block, 0);
    const std::uint16_t magic = c.u16();
    const std::uint32_t refTableAt = c.u32();
    c.skip(4);
    const std::uint32_t memberAt = c.u32();
    c.skip(4);
    type.majorVersion = c.u16();
    type.minorVersion = c.u16();
    c.skip(4);
    const std::uint8_t lowFlags = c.u8();
    const std::uint8_t highFlags = c.u8();
    c.skip(1);
    const std::uint8_t kind = c.u8();
    if (!c.ok() || magic != TypeMagic) {
        warn(where + ": block header " + (c.ok() ? "magic " + hex(magic) : c.error().message) +
             "; its members are left out");
        return;
    }
    // The two bytes form one 16-bit value shifted right by three. Low 0x48 and high 0x02 give 0x09
    // | 0x40 = 0x49, the same as 0x0248 >> 3.
    type.flags = std::uint32_t{lowFlags} >> 3 | std::uint32_t{highFlags} << 5;
    if (kind > static_cast<std::uint8_t>(TypeKind::Union)) {
        warn(where + ": unknown type kind " + std::to_string(kind));
        type.kind = TypeKind::Record;
    } else {
        type.kind = static_cast<TypeKind>(kind);
    }

    // The member data starts nine bytes after the member header and the tail follows it directly.
    // With memberAt 0x60 and a size of 0x200, the data covers 0x69 to 0x268 and the tail starts at
    // 0x269.
    Cursor m(block, memberAt);
    m.skip(MemberSizeAt);
    const std::uint32_t memberBytes = m.u32();
    auto members = m.ok() ? block.sub(m.at(), memberBytes, "member data of " + where) : Expected<ByteReader>(m.error());
    // Each step passes on the error of the one before, so the tail is looked for only if the data
    // in front of it fits the block.
    auto tail = members ? block.read<Tail>(m.at() + memberBytes) : Expected<Tail>(members.error());
    if (!m.ok() || !members || !tail) {
        warn(where + ": member header at " + hex(memberAt) + " does not fit the block (size " + hex(block.size()) +
             "); its members are left out");
        return;
    }
    members_ = *members;
    // A type without a reference table must not resolve its type words through the table of the
    // type read before it.
    refs_.clear();
    if (refTableAt != 0xFFFFFFFF) readRefTable(block, refTableAt, where);
    type.size = tail->sizeInstance;
    type.alignment = tail->alignment;

    if (type.kind == TypeKind::Alias) {
        // When aliasIsPlain is not zero, the word is the type itself; otherwise it is the offset
        // of type words in the member data. An alias ends here, and the function and variable
        // lists are not read for it.
        auto aliased = tail->aliasIsPlain ? inlineType(tail->aliasType) : typeAt(tail->aliasType);
        if (aliased) type.aliased = std::move(*aliased);
        else warn(aliased.error().within(where + " aliased type").message);
        return;
    }
    const Where owner(where);
    readImpls(*tail, type, owner);
    readFuncs(*tail, type, owner);
    readVars(*tail, type, owner);
}

// Fills refs_ in file order, as type words and interface records refer to entries by number. With
// the table at 0x200 and 24 bytes announced, the size is read at 0x244, the bytes from 0x248 to
// 0x25F are skipped, and after the gap the strings start at 0x267. The 24 bytes stand for 24 / 8 =
// 3 references.
void Parser::readRefTable(const ByteReader &block, std::uint32_t offset, const std::string &where) {
    const std::string table = where + " reference table at " + hex(offset);
    Cursor c(block, offset);
    const std::uint8_t marker = c.u8();
    c.skip(RefTableCountAt - 1);
    const std::uint32_t bytes = c.u32();
    c.skip(bytes);
    c.skip(RefTableGapSize);
    if (!c.ok()) return warn(table + ": " + c.error().message + "; its references are left unresolved");
    if (marker != RefTableMarker)
        warn(table + ": starts with " + hex(marker) + " where " + hex(RefTableMarker) + " belongs");
    // The skip above has shown that these bytes exist, so the count is bounded by the size of the
    // block.
    const std::uint32_t count = bytes / 8;
    const Where tableWhere(table);
    for (std::uint32_t i = 0; i < count; ++i) {
        const Where which(tableWhere, ": reference", i);
        const auto text = c.counted();
        // A cut string ends the table, but the references read before it remain usable.
        if (!c.ok()) return warn(which + ": " + c.error().message);
        // Both an absent string and one that cannot be resolved take up a place as nullopt.
        refs_.push_back(text ? referenceFrom(asText(*text), which) : std::optional<TypeRef>());
    }
    if (const std::uint8_t end = c.u8(); !c.ok() || end != RefTableMarker)
        warn(table + ": the end marker " + hex(RefTableMarker) + " is missing after " + std::to_string(count) +
             " references");
}

// Accepts the text only if all of it is hex digits and the number fits 32 bits. "1F" gives 31,
// while "0x1F" stops at the x and gives nullopt, as do empty text and trailing characters.
std::optional<std::uint32_t> hexNumber(std::string_view digits) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
    return value;
}

// "*\R<library>*#<type>", both numbers in hex.
struct ReferenceText {
    std::uint32_t library = 0, index = 0;
};
// "*\Rffff*#2" gives library 0xFFFF and index 2. The search for "*#" starts at position 3, behind
// the prefix, so the length of the library part cannot go below zero.
std::optional<ReferenceText> parseReference(std::string_view text) {
    if (!text.starts_with("*\\R")) return std::nullopt;
    const std::size_t star = text.find("*#", 3);
    if (star == std::string_view::npos) return std::nullopt;
    const auto library = hexNumber(text.substr(3, star - 3));
    const auto index = hexNumber(text.substr(star + 2));
    if (!library || !index) return std::nullopt;
    return ReferenceText{*library, *index};
}

std::optional<TypeRef> Parser::referenceFrom(std::string_view text, const Where &where) {
    // The library "ffff" is this one; any other number is the name table offset of an import.
    const auto parsed = parseReference(text);
    if (!parsed) {
        warn(where + ": \"" + std::string(text) + "\" is no reference to a type");
        return std::nullopt;
    }
    const std::uint32_t library = parsed->library, index = parsed->index;
    if (library == None) {
        // typeCount_ is also the size of lib_.types when types are read, so an index that passes
        // is a valid one there, even for a type that has not been read yet.
        if (index < typeCount_) return TypeRef{TypeRef::Where::Local, static_cast<std::int32_t>(index)};
        warn(where + ": type " + hex(index) + " of this library does not exist (it has " + std::to_string(typeCount_) +
             ")");
        return std::nullopt;
    }
    const auto imported = importedLibrary(library, where);
    if (!imported) return std::nullopt;
    const std::pair key{*imported, static_cast<std::int32_t>(index)};
    // The size before the insertion is the index the new element will get, so a new key maps to
    // the slot filled just below. With two imported types known, a new pair gets 2, and a later
    // reference to the same pair gets 2 again without another element.
    auto [found, added] = importedTypeIndex_.try_emplace(key, static_cast<std::int32_t>(lib_.importedTypes.size()));
    if (added) {
        ImportedType type;
        type.library = *imported;
        type.typeIndex = key.second;
        lib_.importedTypes.push_back(type);
    }
    return TypeRef{TypeRef::Where::Imported, found->second};
}

// Parses the import string at the first reference to a library and returns the stored index for
// later ones. Only success is remembered.
std::optional<std::int32_t> Parser::importedLibrary(std::uint32_t nameOffset, const Where &where) {
    if (auto known = importByNameOffset_.find(nameOffset); known != importByNameOffset_.end()) return known->second;
    // Name offsets have 16 bits; cutting a larger number down would look up an unrelated name.
    if (nameOffset > None) return std::nullopt;
    auto named = name(static_cast<std::uint16_t>(nameOffset));
    if (!named) {
        warn(named.error().within(where + " imported library").message);
        return std::nullopt;
    }
    // "*\G{guid}#major.minor#lcid#path#", sometimes with the library's description after it.
    const std::string_view text = *named;
    const auto fail = [&]() -> std::optional<std::int32_t> {
        warn(where + ": \"" + std::string(text) + "\" names no imported library");
        return std::nullopt;
    };
    if (!text.starts_with("*\\G")) return fail();
    const std::size_t guidEnd = text.find('}');
    // The prefix takes positions 0 to 2, so the brace found is at 3 or later and the length cannot
    // wrap. With the closing brace at 40, the 38 characters from 3 to 40 are taken, both braces
    // included.
    const auto guid = guidEnd == std::string_view::npos ? std::nullopt : Guid::parse(text.substr(3, guidEnd - 2));
    // At the very end of the text substr gives an empty view and does not throw, so a string that
    // stops after the GUID fails here.
    if (!guid || text.substr(guidEnd + 1, 1) != "#") return fail();
    std::vector<std::string_view> fields;
    // Takes three fields at most, so a description after the path is ignored.
    // "2.0#0#lib.tlb#About" gives "2.0", "0" and "lib.tlb". The last field may end at the end of
    // the text instead of at a '#'.
    for (std::size_t at = guidEnd + 2; at <= text.size() && fields.size() < 3;) {
        const std::size_t hash = text.find('#', at);
        fields.push_back(text.substr(at, (hash == std::string_view::npos ? text.size() : hash) - at));
        if (hash == std::string_view::npos) break;
        at = hash + 1;
    }
    const std::size_t dot = fields.empty() ? std::string_view::npos : fields[0].find('.');
    // The version numbers are hex like the rest: "2.10" means major 2 and minor 16.
    const auto major = dot == std::string_view::npos ? std::nullopt : hexNumber(fields[0].substr(0, dot));
    const auto minor = dot == std::string_view::npos ? std::nullopt : hexNumber(fields[0].substr(dot + 1));
    const auto lcid = fields.size() < 2 ? std::nullopt : hexNumber(fields[1]);
    // The field count is tested first because the last condition reads fields[2].
    if (fields.size() < 3 || !major || !minor || !lcid || fields[2].empty()) return fail();
    ImportedLibrary library;
    library.guid = *guid;
    library.majorVersion = static_cast<std::uint16_t>(*major);
    library.minorVersion = static_cast<std::uint16_t>(*minor);
    library.lcid = *lcid;
    library.fileName = std::string(fields[2]);
    const auto index = static_cast<std::int32_t>(lib_.importedLibraries.size());
    lib_.importedLibraries.push_back(std::move(library));
    importByNameOffset_[nameOffset] = index;
    return index;
}

// Each list of records ends at its "none" link or its count, whichever comes first; a link that
// returns to a record already read ends it too.
void Parser::readImpls(const Tail &tail, TypeInfo &type, const Where &where) {
    // One flag for each byte offset of the member data. The link is not checked yet when it is
    // looked up, hence the size tests; a link past the data is caught by the cursor instead.
    std::vector<bool> seen(members_.size());
    std::uint16_t at = tail.firstImpl;
    for (std::uint16_t i = 0; i < tail.implCount && at != None; ++i) {
        const Where which(where, " implemented interface", i);
        if (at < seen.size() && seen[at]) return warn(which + ": the list returns to " + hex(at));
        if (at < seen.size()) seen[at] = true;
        Cursor c(members_, at);
        const std::uint16_t magic = c.u16();
        const std::uint16_t next = c.u16();
        c.skip(2);
        const std::uint8_t flags = c.u8();
        c.skip(3);
        // A value within the table is taken as it stands. With three references, a stored 8 is out
        // of range and becomes entry 2, while a stored 0 means entry 0 under either reading.
        std::uint16_t entry = c.u16();
        // Twelve bytes have been read so far. Skipping the rest makes the check below cover the
        // whole record.
        c.skip(ImplRecordSize - 12);
        if (!c.ok())
            return warn(which + ": record at " + hex(at) + " past the member data (size " + hex(members_.size()) + ")");
        if (magic != ImplMagic) warn(which + ": record magic " + hex(magic) + " where " + hex(ImplMagic) + " belongs");
        // Readers take the field as the entry number; one writer stores four times it.
        if (entry >= refs_.size() && entry % 4 == 0 && entry / 4U < refs_.size()) entry /= 4;
        // An interface that cannot be resolved is left out, but the list goes on, as the next link
        // does not depend on it.
        if (entry < refs_.size() && refs_[entry]) type.impls.push_back(ImplType{*refs_[entry], flags});
        else
            warn(which + ": reference table entry " + std::to_string(entry) + " names no type (the table has " +
                 std::to_string(refs_.size()) + ")");
        at = next;
    }
}

void Parser::readFuncs(const Tail &tail, TypeInfo &type, const Where &where) {
    std::vector<bool> seen(members_.size());
    std::uint16_t at = tail.firstFunc;
    // Reserved for no more records than the member data can hold, whatever the count says.
    type.funcs.reserve(std::min<std::size_t>(tail.funcCount, members_.size() / FuncRecordSize));
    // The second accessor of a property may have no name of its own: it takes the first one's.
    std::unordered_map<std::int32_t, std::string> nameById;
    for (std::uint16_t i = 0; i < tail.funcCount && at != None; ++i) {
        const Where which(where, " function", i);
        if (at < seen.size() && seen[at]) return warn(which + ": the list returns to " + hex(at));
        if (at < seen.size()) seen[at] = true;
        // Filled in place and taken off again if the record cannot be read, so no half-filled
        // function stays behind. Such a failure ends the list, since the link to the next record
        // comes from the same record.
        Func &func = type.funcs.emplace_back();
        std::uint16_t next = None;
        if (!readFunc(at, func, next, which)) {
            type.funcs.pop_back();
            return;
        }
        // Accessors of a property share the member id, which is the key here, and the first name
        // seen for an id is kept. The lookup works in list order: it can use only names of records
        // that came earlier.
        if (func.name.empty()) {
            if (auto named = nameById.find(func.memid); named != nameById.end()) func.name = named->second;
        } else {
            nameById.try_emplace(func.memid, func.name);
        }
        at = next;
    }
}

void Parser::readVars(const Tail &tail, TypeInfo &type, const Where &where) {
    std::vector<bool> seen(members_.size());
    std::uint16_t at = tail.firstVar;
    type.vars.reserve(std::min<std::size_t>(tail.varCount, members_.size() / VarRecordSize));
    for (std::uint16_t i = 0; i < tail.varCount && at != None; ++i) {
        const Where which(where, " variable", i);
        if (at < seen.size() && seen[at]) return warn(which + ": the list returns to " + hex(at));
        if (at < seen.size()) seen[at] = true;
        // Taken before emplace_back, after which back() would be the new, nameless variable. As
        // the resolved name is stored, a run of several variables with the "same name" mark all
        // get the name of the one that started it.
        const std::string previous = type.vars.empty() ? std::string() : type.vars.back().name;
        Var &var = type.vars.emplace_back();
        std::uint16_t next = None;
        if (!readVar(at, var, next, previous, which)) {
            type.vars.pop_back();
            return;
        }
        at = next;
    }
}

// The two direction bits are not independent: the in-out bit alone means both ways, the out bit
// alone means out, neither means in, and both together mean that no direction is given. The other
// two bits add to that, so 0x4080 gives Out and RetVal.
std::uint32_t paramFlagsOf(std::uint16_t word) {
    std::uint32_t flags = 0;
    if ((word & (WordInOut | WordOut)) == (WordInOut | WordOut)) flags = 0;
    else if (word & WordInOut) flags = paramflag::In | paramflag::Out;
    else if (word & WordOut) flags = paramflag::Out;
    else flags = paramflag::In;
    if (word & WordLcid) flags |= paramflag::Lcid;
    if (word & WordRetVal) flags |= paramflag::RetVal;
    return flags;
}

// Returns false only if the record itself is cut or of unknown kind, which ends the list. A bad
// name, help string or type is warned about and left at its default, and `next` stays usable.
bool Parser::readFunc(std::uint16_t at, Func &func, std::uint16_t &next, const Where &where) {
    Cursor c(members_, at);
    const std::uint8_t kind = c.u8();
    const std::uint8_t invoke = c.u8();
    next = c.u16();
    const std::uint16_t nameOffset = c.u16();
    func.memid = static_cast<std::int32_t>(c.u32());
    const std::uint16_t helpContext = c.u16();
    const std::uint16_t helpString = c.u16();
    const std::uint16_t paramsAt = c.u16();
    const std::uint8_t convention = c.u8();
    const std::uint8_t result = c.u8();
    const std::uint16_t resultType = c.u16();
    const std::uint16_t vtable = c.u16();
    // The optional word comes after the fixed fields, so a record is 22 or 24 bytes long.
    if (kind & FlagsWordPresent) func.flags = c.u16();
    if (!c.ok()) {
        warn(where + ": record at " + hex(at) + " past the member data (size " + hex(members_.size()) +
             "); it and the functions after it are left out");
        return false;
    }
    switch (kind & ~FlagsWordPresent) {
    case VirtualFunc: func.funcKind = FuncKind::PureVirtual; break;
    case DispatchFunc: func.funcKind = FuncKind::Dispatch; break;
    case StaticFunc: func.funcKind = FuncKind::Static; break;
    default:
        warn(where + ": record at " + hex(at) + " of unknown kind " + hex(kind) +
             "; it and the functions after it are left out");
        return false;
    }
    func.invokeKind = invoke >> 4;
    func.name = optionalName(nameOffset, Where(where, " name"));
    func.helpContext = helpContext == NoHelpContext ? 0 : helpContext;
    func.doc = memberHelp(helpString, where);
    // One byte holds the calling convention in its low three bits and the parameter count in the
    // upper five, so a count is at most 31. 0x1C means convention 4 and 3 parameters.
    func.callConv = convention & 0x7;
    // A byte of 0x84 gives (0x04 >> 1) = 2 optional parameters, and its high bit makes resultType
    // a type word instead of an offset.
    func.optionalCount = static_cast<std::int16_t>((result & 0x7E) >> 1);
    func.vtableOffset = static_cast<std::int16_t>(vtable) & ~1;
    auto type = (result & InlineResult) ? inlineType(resultType) : typeAt(resultType);
    if (type) func.result = std::move(*type);
    else warn(type.error().within(where + " result type").message);

    const int params = convention >> 3;
    if (params == 0) return true;
    if (paramsAt == None) {
        warn(where + ": " + std::to_string(params) + " parameters but no parameter list");
        return true;
    }
    // Walks the parameter list, whose entries differ in length. Being 64 bits wide, it cannot wrap
    // back to the start of the data when a list runs past the 16-bit range.
    std::uint64_t pos = paramsAt;
    func.params.reserve(static_cast<std::size_t>(params));
    for (int p = 0; p < params; ++p) {
        const Where which(where, " parameter", static_cast<std::size_t>(p));
        auto nameWord = members_.u16(pos);
        if (!nameWord) {
            warn(which + ": past the member data (size " + hex(members_.size()) +
                 "); it and those after it are left out");
            break;
        }
        pos += 2;
        Param &param = func.params.emplace_back();
        // Both marks for "no name" still carry the meaning of the low bit: after 0xFFFF the type
        // words follow in place, after 0xFFFE comes their offset. For a named parameter the bit is
        // cleared first, so 0x0125 means the name at 0x0124 with its type in place.
        if (*nameWord != None && *nameWord != UnnamedParam)
            param.name = optionalName(static_cast<std::uint16_t>(*nameWord & ~1U), Where(which, " name"));
        // The low bit of the name word: the type words follow in place, else their offset does.
        std::uint64_t typeAtPos = pos;
        if (!(*nameWord & 1)) {
            auto offset = members_.u16(pos);
            if (!offset) {
                warn(which + ": past the member data (size " + hex(members_.size()) +
                     "); it and those after it are left out");
                func.params.pop_back();
                break;
            }
            pos += 2;
            typeAtPos = *offset;
        }
        // The parameter's flags sit in the high bits of the first type word, which typeWords does
        // not return. It must be read before the call, since typeWords moves typeAtPos past it.
        const auto first = members_.u16(typeAtPos);
        auto ptype = typeWords(members_, typeAtPos, 0);
        // Words in place end where the next parameter begins. For words at an offset, pos already
        // stands behind that offset and must not follow them.
        if (*nameWord & 1) pos = typeAtPos;
        if (ptype) param.type = std::move(*ptype);
        else warn(ptype.error().within(which + " type").message);
        param.flags = first ? paramFlagsOf(*first) : 0;
        // The optional ones are the last in the list: with 5 parameters and a count of 2, those
        // numbered 3 and 4 get the flag.
        if (p >= params - func.optionalCount) param.flags |= paramflag::Optional;
        if (!ptype && (*nameWord & 1)) break; // the next parameter's place is unknown
    }
    return true;
}

bool Parser::readVar(std::uint16_t at, Var &var, std::uint16_t &next, const std::string &previousName,
                     const Where &where) {
    Cursor c(members_, at);
    const std::uint8_t magic = c.u8();
    const std::uint8_t bits = c.u8();
    next = c.u16();
    const std::uint16_t nameOffset = c.u16();
    // What this means is known only after `bits` has been examined: the constant itself, the
    // offset of the constant in the member data, or the offset of the variable in an instance.
    const std::uint16_t valueField = c.u16();
    const std::uint16_t typeField = c.u16();
    var.memid = static_cast<std::int32_t>(c.u32());
    const std::uint16_t helpContext = c.u16();
    const std::uint16_t helpString = c.u16();
    if (magic & FlagsWordPresent) var.flags = c.u16();
    if (!c.ok()) {
        warn(where + ": record at " + hex(at) + " past the member data (size " + hex(members_.size()) +
             "); it and the variables after it are left out");
        return false;
    }
    if ((magic & ~FlagsWordPresent) != VarMagic) {
        warn(where + ": record at " + hex(at) + " of unknown kind " + hex(magic) +
             "; it and the variables after it are left out");
        return false;
    }
    var.name = nameOffset == SameNameAsPrevious ? previousName : optionalName(nameOffset, Where(where, " name"));
    var.helpContext = helpContext == NoHelpContext ? 0 : helpContext;
    var.doc = memberHelp(helpString, where);
    // Added after the optional flags word has been stored, as that assignment would overwrite it.
    if (bits & varbit::ReadOnly) var.flags |= varflag::ReadOnly;
    // The type has to be known before the value, because it decides how a constant is read.
    auto type = (bits & varbit::InlineType) ? inlineType(typeField) : typeAt(typeField);
    if (type) var.type = std::move(*type);
    else warn(type.error().within(where + " type").message);

    // Tested first, so a variable with this bit is a dispatch property even if the constant bit is
    // set too, and its value field is not used.
    if (bits & varbit::DispatchProperty) {
        var.varKind = VarKind::Dispatch;
    } else if (bits & varbit::Constant) {
        var.varKind = VarKind::Const;
        Variant value;
        // A constant of an enumeration or other composite type holds a 32-bit integer.
        const bool composite = var.type.vt == vt::Ptr || var.type.vt == vt::UserDefined || var.type.vt == vt::CArray ||
                               var.type.vt == vt::SafeArray;
        value.vt = composite ? vt::I4 : var.type.vt;
        const bool unsignedType = value.vt == vt::UI1 || value.vt == vt::UI2 || value.vt == vt::UI4 ||
                                  value.vt == vt::UInt || value.vt == vt::UI8;
        if (bits & varbit::InlineValue) {
            // The cast to a signed 16-bit number comes first so that the sign is carried on:
            // 0xFFFF gives -1.
            value.value = std::int64_t{static_cast<std::int16_t>(valueField)};
        } else if (value.vt == vt::Bstr || value.vt == vt::LpStr || value.vt == vt::LpWStr) {
            Cursor v(members_, valueField);
            const auto chars = v.counted();
            // A string marked as absent still counts as a value, namely the empty string; only a
            // string that is cut off leaves the constant without one.
            if (v.ok()) value.value = chars ? text(*chars) : std::string();
            else warn(v.error().within(where + " value at " + hex(valueField)).message);
        } else if (auto raw = members_.u32(valueField)) {
            // The same four bytes FF FF FF FF mean 4294967295 for an unsigned type and -1 for the
            // others.
            if (unsignedType) value.value = std::uint64_t{*raw};
            else value.value = std::int64_t{static_cast<std::int32_t>(*raw)};
        } else {
            warn(raw.error().within(where + " value at " + hex(valueField)).message);
        }
        // A value that could not be read is still the empty alternative here. The variable then
        // stays a constant without a value, which differs from a constant of 0.
        if (!std::holds_alternative<std::monostate>(value.value)) var.value = std::move(value);
    } else {
        var.varKind = VarKind::PerInstance;
        var.instanceOffset = valueField;
    }
    return true;
}

// The end position is lost with the local copy of the offset, so this suits only words after which
// nothing has to be read.
Expected<TypeDesc> Parser::typeAt(std::uint64_t offset) { return typeWords(members_, offset, 0); }

// Kinds that need further words are refused at the start, which gives a clearer message than a
// read past the two bytes. A simple pointer still works, as it needs no second word: 0x0E03 is a
// pointer to type 3.
Expected<TypeDesc> Parser::inlineType(std::uint16_t word) {
    const std::uint16_t kind = word & TypeWordVt;
    if (kind == vt::Ptr || kind == vt::UserDefined || kind == vt::CArray || kind == vt::SafeArray)
        return Error{"type word " + hex(word) + " in place of its own needs the words that follow it"};
    std::uint64_t at = 0;
    // Low byte first, as in the file, so that typeWords reads back the same word. The array lives
    // only during this call, and the returned description holds no reference to it.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
    return typeWords(ByteReader(bytes, "type word"), at, 0);
}

// Type words store the entry number times four: 8 means entry 2, and a word not divisible by four
// is refused. Entries that readRefTable could not resolve fail here as well.
Expected<TypeRef> Parser::reference(std::uint16_t word) const {
    const std::uint16_t entry = word / 4;
    if (word % 4 != 0 || entry >= refs_.size() || !refs_[entry])
        return Error{"reference " + hex(word) + " names no entry of the type's reference table (it has " +
                     std::to_string(refs_.size()) + ")"};
    return *refs_[entry];
}

// Reads one type and calls itself for what it points to or contains. The words Ptr, UserDefined, 8
// give a pointer to the type in refs_[2] and move `at` by six bytes. After an error `at` may stand
// anywhere in between, so a caller must not go on from it.
Expected<TypeDesc> Parser::typeWords(const ByteReader &words, std::uint64_t &at, int depth) {
    // Bounds the recursion, since a long run of pointer words would otherwise use one stack frame
    // each.
    if (depth > MaxTypeDepth) return Error{"type words at " + hex(at) + " nest too deeply"};
    auto word = words.u16(at);
    if (!word) return words.error("type words at " + hex(at) + " past the end (size " + hex(words.size()) + ")");
    at += 2;
    TypeDesc desc;
    desc.vt = *word & TypeWordVt;
    switch (desc.vt) {
    case vt::Ptr:
    case vt::SafeArray: {
        if (desc.vt == vt::SafeArray) at += 2; // a word that no reader uses
        auto element = typeWords(words, at, depth + 1);
        if (!element) return element.error();
        desc.element = std::make_shared<const TypeDesc>(std::move(*element));
        break;
    }
    case vt::UserDefined: {
        auto ref = words.u16(at);
        if (!ref) return words.error("type reference at " + hex(at) + " past the end (size " + hex(words.size()) + ")");
        at += 2;
        auto target = reference(*ref);
        if (!target) return target.error();
        desc.ref = *target;
        break;
    }
    case vt::CArray: {
        // The offset leads into the member data, whichever reader the words themselves come from.
        // Only the bounds are there; the element type follows in the word stream after this
        // offset.
        auto arrayAt = words.u16(at);
        if (!arrayAt)
            return words.error("array offset at " + hex(at) + " past the end (size " + hex(words.size()) + ")");
        at += 2;
        // A 32-bit SAFEARRAY: dimension count, features, element size, locks, data, then bounds.
        auto dims = members_.u16(*arrayAt);
        if (dims && *dims > MaxArrayDimensions)
            return Error{"array description at " + hex(*arrayAt) + " claims " + std::to_string(*dims) + " dimensions"};
        // The bounds come after a header of 16 bytes, eight bytes for each dimension. For a
        // description at 0x40 with two dimensions they cover 0x50 to 0x5F. If the dimension count
        // could not be read, its error moves into `bounds` and returns below, so *dims is valid in
        // the loop.
        auto bounds = dims ? arrayBytes(members_, *arrayAt + 16ULL, *dims, 8)
                           : Expected<std::span<const std::uint8_t>>(dims.error());
        if (!bounds) return bounds.error().within("array description at " + hex(*arrayAt));
        for (std::uint16_t d = 0; d < *dims; ++d) {
            ArrayBound bound;
            std::memcpy(&bound.elements, bounds->data() + d * 8, 4);
            std::memcpy(&bound.lowerBound, bounds->data() + d * 8 + 4, 4);
            desc.bounds.push_back(bound);
        }
        auto element = typeWords(words, at, depth + 1);
        if (!element) return element.error();
        desc.element = std::make_shared<const TypeDesc>(std::move(*element));
        break;
    }
    default: break;
    }
    // Applied last, so the pointer goes around the complete type, including an array or a
    // reference. All three bits must be set: 0x0E03 is a pointer to type 3, but 0x0603 is just
    // type 3.
    if ((*word & PointerBits) == PointerBits) {
        TypeDesc pointer;
        pointer.vt = vt::Ptr;
        pointer.element = std::make_shared<const TypeDesc>(std::move(desc));
        return pointer;
    }
    return desc;
}
} // namespace

// Looks at the first four bytes only, so true does not mean that the library can be read. Input
// shorter than that gives false.
bool isSltgLibrary(const ByteReader &bytes) {
    auto magic = bytes.u32(0);
    return magic && *magic == Signature;
}

// A new parser for each call, so no state passes from one library to the next.
Expected<Library> readSltgLibrary(const ByteReader &bytes) { return Parser(bytes).parse(); }

} // namespace qm::typelib
