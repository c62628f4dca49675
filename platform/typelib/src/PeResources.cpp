/*
 * Finds the type libraries embedded as TYPELIB resources in a Windows PE file and gives a reader
 * over the bytes of each. typeLibResources has readHeaders check the headers and collect the
 * section table, turns the resource directory's RVA into a file offset with place, and lets a
 * ResourceWalker descend from types through names to languages. Offsets read from the file are
 * checked against its bounds before use, and the first structural fault ends the search with an
 * Error instead of a partial list. selectTypeLib then picks one library by number, relying for
 * number 1 on the order in which the list was sorted.
 */
#include "qm/typelib/PeResources.h"

#include "qm/Utf8.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace qm::typelib::pe {
namespace {

// ---- On-disk layout: little-endian, naturally aligned, so no packing is needed ----

struct DosHeader {
    std::uint16_t magic;
    // These 58 bytes put peHeaderOffset at byte 2 + 58 = 60, a multiple of 4, so the compiler
    // inserts no padding before it.
    std::uint16_t unused[29];
    std::uint32_t peHeaderOffset; // e_lfanew
};
// The structures are read at exactly this size, so a layout that differs has to stop the build
// here rather than shift the fields that follow.
static_assert(sizeof(DosHeader) == 64);

// The "PE\0\0" signature followed by the COFF file header.
struct PeHeader {
    std::uint32_t signature;
    std::uint16_t machine;
    std::uint16_t numberOfSections;
    std::uint32_t timeDateStamp;
    std::uint32_t pointerToSymbolTable;
    std::uint32_t numberOfSymbols;
    // Locates the section table, which begins this many bytes after the PE header. The size of the
    // structures below would not do, since the data directories follow them.
    std::uint16_t sizeOfOptionalHeader;
    std::uint16_t characteristics;
};
static_assert(sizeof(PeHeader) == 24);

// The optional header up to its data directories, which follow it.
struct OptionalHeader32 {
    std::uint16_t magic;
    std::uint8_t majorLinkerVersion, minorLinkerVersion;
    std::uint32_t sizeOfCode, sizeOfInitializedData, sizeOfUninitializedData;
    std::uint32_t addressOfEntryPoint, baseOfCode, baseOfData, imageBase;
    std::uint32_t sectionAlignment, fileAlignment;
    std::uint16_t majorOsVersion, minorOsVersion, majorImageVersion, minorImageVersion;
    std::uint16_t majorSubsystemVersion, minorSubsystemVersion;
    std::uint32_t win32VersionValue, sizeOfImage, sizeOfHeaders, checkSum;
    std::uint16_t subsystem, dllCharacteristics;
    std::uint32_t sizeOfStackReserve, sizeOfStackCommit, sizeOfHeapReserve, sizeOfHeapCommit;
    std::uint32_t loaderFlags, numberOfRvaAndSizes;
};
static_assert(sizeof(OptionalHeader32) == 96);

// The PE32+ form drops baseOfData and widens imageBase and the four stack and heap sizes to 64
// bits: 96 - 4 + 4 + 16 = 112 bytes.
struct OptionalHeader64 {
    std::uint16_t magic;
    std::uint8_t majorLinkerVersion, minorLinkerVersion;
    std::uint32_t sizeOfCode, sizeOfInitializedData, sizeOfUninitializedData;
    std::uint32_t addressOfEntryPoint, baseOfCode;
    std::uint64_t imageBase;
    std::uint32_t sectionAlignment, fileAlignment;
    std::uint16_t majorOsVersion, minorOsVersion, majorImageVersion, minorImageVersion;
    std::uint16_t majorSubsystemVersion, minorSubsystemVersion;
    std::uint32_t win32VersionValue, sizeOfImage, sizeOfHeaders, checkSum;
    std::uint16_t subsystem, dllCharacteristics;
    // These start at byte 72 and imageBase at byte 24, both multiples of 8, so the 64-bit fields
    // need no padding either.
    std::uint64_t sizeOfStackReserve, sizeOfStackCommit, sizeOfHeapReserve, sizeOfHeapCommit;
    std::uint32_t loaderFlags, numberOfRvaAndSizes;
};
static_assert(sizeof(OptionalHeader64) == 112);

// An RVA is an address relative to where the image is loaded, so it has to go through place()
// before it can be used as a file offset.
struct DataDirectory {
    std::uint32_t rva, size;
};
static_assert(sizeof(DataDirectory) == 8);

struct SectionHeader {
    std::uint8_t name[8];
    // virtualAddress and virtualSize describe the section in memory, pointerToRawData and
    // sizeOfRawData the same section in the file. place() converts between the two.
    std::uint32_t virtualSize, virtualAddress, sizeOfRawData, pointerToRawData;
    std::uint32_t pointerToRelocations, pointerToLinenumbers;
    std::uint16_t numberOfRelocations, numberOfLinenumbers;
    std::uint32_t characteristics;
};
static_assert(sizeof(SectionHeader) == 40);

// The entries follow directly after these 16 bytes, and the two counts together give their number.
struct ResourceDirectory {
    std::uint32_t characteristics, timeDateStamp;
    std::uint16_t majorVersion, minorVersion;
    std::uint16_t numberOfNamedEntries, numberOfIdEntries; // the named entries come first
};
static_assert(sizeof(ResourceDirectory) == 16);

struct ResourceDirectoryEntry {
    std::uint32_t nameOrId;     // with HighBit: offset of a length-prefixed UTF-16LE name
    std::uint32_t offsetToData; // with HighBit: offset of a subdirectory, else of a data entry
};
static_assert(sizeof(ResourceDirectoryEntry) == 8);

struct ResourceDataEntry {
    std::uint32_t dataRva; // an image address, not an offset into the resource section
    std::uint32_t size, codePage, reserved;
};
static_assert(sizeof(ResourceDataEntry) == 16);

// ---- Format constants ----

constexpr std::uint16_t DosMagic = 0x5A4D;        // "MZ"
constexpr std::uint32_t PeSignature = 0x00004550; // "PE\0\0"
constexpr std::uint32_t NeSignature = 0x454E;     // "NE": 16-bit, told apart for a clearer message
constexpr std::uint16_t Pe32Magic = 0x10B, Pe32PlusMagic = 0x20B;
// The resource table is the third data directory, after the export and import tables.
constexpr std::uint32_t ResourceDirectoryIndex = 2;
// The other 31 bits hold the offset itself: 0x80000018 in offsetToData means a subdirectory at
// 0x18 from the start of the tree.
constexpr std::uint32_t HighBit = 0x80000000u;
// Has to stay in capitals, because isTypeLibName raises the letters of the other name only. Its
// length of 7 also lets typeLibs discard most names unread.
constexpr std::u16string_view TypeLibTypeName = u"TYPELIB";

// ---- Headers and the section table ----

std::string entries(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " entry" : " entries"); }

std::string pastFileEnd(const ByteReader &file, std::uint64_t length) {
    return hex(length) + " bytes past the end of the file (size " + hex(file.size()) + ")";
}

// The offset is counted from the start of the file, which is why ResourceWalker::fail adds the
// position of the tree before calling this.
Error failAt(const ByteReader &file, const std::string &what, std::uint64_t offset, const std::string &detail) {
    return file.error(what + " at " + hex(offset) + ": " + detail);
}

struct Headers {
    std::vector<SectionHeader> sections; // by ascending virtual address
    DataDirectory resources{};           // RVA 0 when the file has no resource directory
    // Used only in the message for an RVA that lies in no section.
    std::uint64_t resourcesAt = 0;       // where that data directory entry sits in the file
};

// Each step finds the next: the DOS header gives the offset of the PE header, whose size field
// bounds the optional header and so locates the section table. The sections come back sorted, as
// place() requires.
Expected<Headers> readHeaders(const ByteReader &file) {
    // Reading just two bytes first separates two failures: a tiny file of another kind is reported
    // as not PE, while one that begins with "MZ" but is shorter than 64 bytes is reported as cut
    // off.
    const auto magic = file.u16(0);
    if (!magic || *magic != DosMagic) return file.error("not a PE file: no \"MZ\" signature");
    const auto dos = file.read<DosHeader>(0);
    if (!dos) return failAt(file, "DOS header", 0, pastFileEnd(file, sizeof(DosHeader)));

    // Held in 64 bits so that adding header sizes cannot wrap: 0xFFFFFFF0 + 24 gives 0x100000008,
    // which fails the bounds check, where 32 bits would give 8.
    const std::uint64_t peAt = dos->peHeaderOffset;
    const auto signature = file.u32(peAt);
    if (!signature)
        return failAt(file, "DOS header", 0,
                      "e_lfanew " + hex(peAt) + " points past the end of the file (size " + hex(file.size()) + ")");
    // An NE signature is two bytes long, so the upper half of the word belongs to other header
    // fields and is masked off.
    if ((*signature & 0xFFFF) == NeSignature)
        return failAt(file, "PE header", peAt, "\"NE\" signature of a 16-bit file, not PE");
    if (*signature != PeSignature) return failAt(file, "PE header", peAt, "no \"PE\\0\\0\" signature");
    // The signature check proved only that 4 bytes are present; the other 20 need a check of their
    // own.
    const auto pe = file.read<PeHeader>(peAt);
    if (!pe) return failAt(file, "PE header", peAt, pastFileEnd(file, sizeof(PeHeader)));

    const std::uint64_t optionalAt = peAt + sizeof(PeHeader);
    // Reads through this narrower reader stop at sizeOfOptionalHeader, even where the file itself
    // goes on.
    const auto optional = file.sub(optionalAt, pe->sizeOfOptionalHeader, "optional header");
    if (!optional) return failAt(file, "optional header", optionalAt, pastFileEnd(file, pe->sizeOfOptionalHeader));
    const auto optionalMagic = optional->u16(0);
    if (!optionalMagic)
        return failAt(file, "optional header", optionalAt,
                      "size " + hex(optional->size()) + " leaves no room for its magic");

    // The two kinds differ here only in where the data directories start.
    std::uint64_t directoriesAt = 0;
    std::uint32_t directoryCount = 0;
    if (*optionalMagic == Pe32Magic) {
        const auto fixed = optional->read<OptionalHeader32>(0);
        if (!fixed)
            return failAt(file, "optional header", optionalAt,
                          "size " + hex(optional->size()) + " too small for PE32 (needs " +
                              hex(sizeof(OptionalHeader32)) + ")");
        directoriesAt = sizeof(OptionalHeader32);
        directoryCount = fixed->numberOfRvaAndSizes;
    } else if (*optionalMagic == Pe32PlusMagic) {
        const auto fixed = optional->read<OptionalHeader64>(0);
        if (!fixed)
            return failAt(file, "optional header", optionalAt,
                          "size " + hex(optional->size()) + " too small for PE32+ (needs " +
                              hex(sizeof(OptionalHeader64)) + ")");
        directoriesAt = sizeof(OptionalHeader64);
        directoryCount = fixed->numberOfRvaAndSizes;
    } else {
        return failAt(file, "optional header", optionalAt,
                      "magic " + hex(*optionalMagic) + " is neither PE32 (0x10B) nor PE32+ (0x20B)");
    }

    Headers headers;
    // A count larger than the optional header has room for is believed only as far as it fits.
    const std::uint64_t resourcesInHeader =
        directoriesAt + std::uint64_t{ResourceDirectoryIndex} * sizeof(DataDirectory);
    // The entry lies at 96 + 2 * 8 = 112 within a PE32 optional header and at 128 within a PE32+
    // one. If the count is 2 or less, or the entry does not fit, the RVA stays 0, which
    // typeLibResources takes to mean no resources.
    if (directoryCount > ResourceDirectoryIndex && optional->contains(resourcesInHeader, sizeof(DataDirectory))) {
        auto resources = optional->read<DataDirectory>(resourcesInHeader);
        if (!resources) return resources.error();
        headers.resources = *resources;
        headers.resourcesAt = optionalAt + resourcesInHeader;
    }

    // Counted from the declared size of the optional header, so bytes left over after its last
    // data directory are skipped correctly.
    const std::uint64_t tableAt = optionalAt + pe->sizeOfOptionalHeader;
    // Testing the table as a whole lets a false section count fail with one message before memory
    // is reserved for it.
    if (!arrayBytes(file, tableAt, pe->numberOfSections, sizeof(SectionHeader)))
        return failAt(file, "section table", tableAt,
                      entries(pe->numberOfSections) + " past the end of the file (size " + hex(file.size()) + ")");
    headers.sections.reserve(pe->numberOfSections);
    for (std::uint64_t i = 0; i < pe->numberOfSections; ++i) {
        auto section = file.read<SectionHeader>(tableAt + i * sizeof(SectionHeader));
        if (!section) return section.error();
        headers.sections.push_back(*section);
    }
    // Sorted once, so that finding a section is a binary search even in a file with 65535.
    std::stable_sort(
        headers.sections.begin(), headers.sections.end(),
        [](const SectionHeader &a, const SectionHeader &b) { return a.virtualAddress < b.virtualAddress; });
    return headers;
}

// A name shorter than 8 bytes is padded with zeros, but one of 8 has no terminator, so the loop is
// bounded by the array. Bytes outside printable ASCII become '?' to keep messages readable.
std::string sectionName(const SectionHeader &section) {
    std::string name;
    for (const std::uint8_t c : section.name) {
        if (c == 0) break;
        name += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    return "section '" + name + "'";
}

// Where an image address lies in the file: through the section that holds it, since the file
// keeps sections at offsets of their own. Sections do not overlap in a loadable image, so the
// one starting last at or below the address is the only candidate.
struct Placement {
    std::uint64_t fileOffset = 0;
    // Can lie beyond the end of the file, since it is the sum of two header fields that are not
    // compared with the file size here.
    std::uint64_t sectionEnd = 0; // end of the section's bytes in the file, before clamping
    std::string section;
};

// Needs the sections in ascending order of address. With a section at RVA 0x3000 whose bytes start
// at 0x1200 in the file, RVA 0x3010 gives file offset 0x1210. The offset may still lie past the
// section's bytes in the file, so callers compare it with sectionEnd.
std::optional<Placement> place(const std::vector<SectionHeader> &sections, std::uint32_t rva) {
    // Finds the first section that starts above the address; the one before it is the candidate.
    // If there is none before it, the address precedes the first section, as it does inside the
    // headers.
    const auto after =
        std::upper_bound(sections.begin(), sections.end(), rva,
                         [](std::uint32_t address, const SectionHeader &s) { return address < s.virtualAddress; });
    if (after == sections.begin()) return std::nullopt;
    const SectionHeader &section = *std::prev(after);
    // Either size may be the larger one; linkers differ, and some write a virtual size of 0.
    const std::uint64_t extent = std::max(section.virtualSize, section.sizeOfRawData);
    // The subtraction cannot wrap, because the candidate starts at or below the address.
    if (rva - section.virtualAddress >= extent) return std::nullopt;
    // Taken as 64 bits, since the file position and the size can each come close to 4 GB and are
    // added below.
    const std::uint64_t start = section.pointerToRawData;
    return Placement{start + (rva - section.virtualAddress), start + section.sizeOfRawData, sectionName(section)};
}

// ---- The resource directory ----

bool isTypeLibName(const std::u16string &name) {
    if (name.size() != TypeLibTypeName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        // Folds the letters a to z and nothing else, so "TypeLib" matches while any other
        // character has to be equal as it stands.
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        if (c != TypeLibTypeName[i]) return false;
    }
    return true;
}

// Unpaired surrogates become U+FFFD rather than an error: the name is only shown to the user.
std::string utf8(const std::u16string &text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t{text[i + 1]} - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // Reached by a high half with no low half after it and by a low half on its own. One
            // unit is consumed, so the next character is still decoded normally.
            c = 0xFFFD;
        }
        utf8::append(out, c);
    }
    return out;
}

// An empty name marks a numbered resource, here as in the sort of typeLibs and in selectTypeLib.
std::string label(const TypeLibResource &resource) {
    return resource.name.empty() ? "TYPELIB resource " + std::to_string(resource.id)
                                 : "TYPELIB resource \"" + resource.name + "\"";
}

// Walks the three levels (types, then names, then languages) of one resource directory. Offsets
// inside the tree are relative to its start; messages give file offsets.
class ResourceWalker {
public:
    // Keeps references to the file and the sections, so both have to outlive the walker. treeAt is
    // the position of the tree in the file and serves only to give file offsets in messages.
    ResourceWalker(const ByteReader &file, const std::vector<SectionHeader> &sections, ByteReader tree,
                   std::uint64_t treeAt, std::string section)
        : file_(file), sections_(sections), tree_(tree), treeAt_(treeAt), section_(std::move(section)),
          // The directories and names of a well-formed tree never overlap, so together they are
          // no larger than the section; forged overlapping ones would cost quadratic time.
          budget_(tree.size()) {}

    // Can succeed only once per walker, because the root directory is then in visited_ and a
    // second call would reject it.
    Expected<std::vector<TypeLibResource>> typeLibs();

private:
    // One returned by directory() has had its whole entry table checked against the tree, which
    // entry() relies on. offset is relative to the start of the tree.
    struct Directory {
        std::uint32_t offset = 0;
        std::uint32_t count = 0;
    };

    Error fail(const std::string &what, std::uint64_t offset, const std::string &detail) const {
        return failAt(file_, what, treeAt_ + offset, detail);
    }
    std::string pastSectionEnd(const std::string &amount) const {
        return amount + " past the end of " + section_ + " (ends at " + hex(treeAt_ + tree_.size()) + ")";
    }

    Expected<Directory> directory(std::uint32_t offset);
    Expected<ResourceDirectoryEntry> entry(const Directory &directory, std::uint32_t index,
                                           std::uint64_t &entryOffset) const;
    Expected<std::uint16_t> nameLength(std::uint32_t offset) const;
    Expected<std::u16string> nameText(std::uint32_t offset, std::uint16_t length) const;
    Expected<TypeLibResource> resource(const ResourceDirectoryEntry &nameEntry, std::uint64_t nameEntryOffset);
    Expected<ByteReader> data(std::uint32_t offset, const std::string &what) const;

    const ByteReader &file_;
    const std::vector<SectionHeader> &sections_;
    ByteReader tree_;
    std::uint64_t treeAt_;
    std::string section_;
    // Bytes that directories and resource names may still claim; directory() and resource()
    // subtract from it as they go.
    std::uint64_t budget_;
    // Offsets of the directories entered so far. The walk is three levels deep at most, so a
    // repeat would not recurse forever, but it would read the same entries again.
    std::set<std::uint32_t> visited_;
};

Expected<ResourceWalker::Directory> ResourceWalker::directory(std::uint32_t offset) {
    if (!visited_.insert(offset).second)
        return fail("resource directory", offset, "reached a second time (the directory loops or is shared)");
    const auto header = tree_.read<ResourceDirectory>(offset);
    if (!header) return fail("resource directory", offset, pastSectionEnd(hex(sizeof(ResourceDirectory)) + " bytes"));
    // Added in 32 bits, since two 16-bit counts can come to 131070.
    const std::uint32_t count = std::uint32_t{header->numberOfNamedEntries} + std::uint32_t{header->numberOfIdEntries};
    if (!arrayBytes(tree_, std::uint64_t{offset} + sizeof(ResourceDirectory), count, sizeof(ResourceDirectoryEntry)))
        return fail("resource directory", offset, pastSectionEnd(entries(count)));
    // A directory with 3 entries costs 16 + 3 * 8 = 40 bytes of the budget.
    const std::uint64_t cost = sizeof(ResourceDirectory) + std::uint64_t{count} * sizeof(ResourceDirectoryEntry);
    if (cost > budget_)
        return fail("resource directory", offset, "more entries than " + section_ + " can hold (directories overlap)");
    budget_ -= cost;
    return Directory{offset, count};
}

// Entry 2 of a directory at 0x40 lies at 0x40 + 0x10 + 2 * 8 = 0x60. That position goes out
// through entryOffset so the caller can name the entry in its own messages.
Expected<ResourceDirectoryEntry> ResourceWalker::entry(const Directory &directory, std::uint32_t index,
                                                       std::uint64_t &entryOffset) const {
    entryOffset = std::uint64_t{directory.offset} + sizeof(ResourceDirectory) +
                  std::uint64_t{index} * sizeof(ResourceDirectoryEntry);
    return tree_.read<ResourceDirectoryEntry>(entryOffset); // in bounds: directory() checked
}

// Checks that the whole name lies in the section, without reading its characters.
Expected<std::uint16_t> ResourceWalker::nameLength(std::uint32_t offset) const {
    // The length counts UTF-16 units, not bytes or a terminator, and the text starts two bytes
    // further on.
    const auto length = tree_.u16(offset);
    if (!length) return fail("resource name", offset, pastSectionEnd("0x2 bytes"));
    if (!arrayBytes(tree_, std::uint64_t{offset} + 2, *length, 2))
        return fail("resource name", offset, pastSectionEnd(std::to_string(*length) + " characters"));
    return *length;
}

// Expects the length that nameLength returned for the same offset, which has already been checked
// against the tree.
Expected<std::u16string> ResourceWalker::nameText(std::uint32_t offset, std::uint16_t length) const {
    std::u16string text;
    text.reserve(length);
    for (std::uint64_t i = 0; i < length; ++i) {
        const auto c = tree_.u16(std::uint64_t{offset} + 2 + 2 * i);
        if (!c) return c.error();
        text += static_cast<char16_t>(*c);
    }
    return text;
}

// Unlike the rest of the tree, the bytes are found by image address through the whole section
// table, so they may lie in a different section from the directory that describes them.
Expected<ByteReader> ResourceWalker::data(std::uint32_t offset, const std::string &what) const {
    const auto entry = tree_.read<ResourceDataEntry>(offset);
    if (!entry) return fail("resource data entry", offset, pastSectionEnd(hex(sizeof(ResourceDataEntry)) + " bytes"));
    const auto where = place(sections_, entry->dataRva);
    if (!where)
        return fail("resource data entry", offset,
                    "RVA " + hex(entry->dataRva) + " of " + what + " lies in no section");
    const std::string bytes = hex(entry->size) + " bytes of " + what + " at file offset " + hex(where->fileOffset);
    if (!file_.contains(where->fileOffset, entry->size))
        return fail("resource data entry", offset,
                    bytes + " run past the end of the file (size " + hex(file_.size()) + ")");
    // Needed because place() also accepts addresses beyond the section's bytes in the file. With
    // 0x200 raw bytes at 0x400 and a virtual size of 0x1000, an address 0x300 into the section
    // gives offset 0x700, past the end at 0x600, where unrelated bytes may lie.
    if (where->fileOffset + entry->size > where->sectionEnd)
        return fail("resource data entry", offset,
                    bytes + " run past the end of " + where->section + " (ends at " + hex(where->sectionEnd) + ")");
    return file_.sub(where->fileOffset, entry->size, what);
}

// Handles one entry of the second level: reads its name or number, steps down to its languages and
// takes the data of the first.
Expected<TypeLibResource> ResourceWalker::resource(const ResourceDirectoryEntry &nameEntry,
                                                   std::uint64_t nameEntryOffset) {
    TypeLibResource found;
    if (nameEntry.nameOrId & HighBit) {
        const std::uint32_t offset = nameEntry.nameOrId & ~HighBit;
        const auto length = nameLength(offset);
        if (!length) return length.error();
        const std::uint64_t cost = 2 + 2 * std::uint64_t{*length};
        // Charged before the characters are copied, so many entries that share one long name run
        // out of budget instead of each copying it. A name of 5 characters costs 2 + 10 = 12
        // bytes.
        if (cost > budget_)
            return fail("resource name", offset, "more names than " + section_ + " can hold (names overlap)");
        budget_ -= cost;
        auto text = nameText(offset, *length);
        if (!text) return text.error();
        found.name = utf8(*text);
    } else {
        found.id = nameEntry.nameOrId;
    }
    const std::string what = label(found);
    if (!(nameEntry.offsetToData & HighBit))
        return fail("resource directory entry", nameEntryOffset,
                    what + " holds data where its directory of languages belongs");

    const auto languages = directory(nameEntry.offsetToData & ~HighBit);
    if (!languages) return languages.error();
    if (languages->count == 0) return fail("resource directory", languages->offset, "no language entry for " + what);
    std::uint64_t languageOffset = 0;
    // Only the first language is used. Further ones are neither read nor reported.
    const auto language = entry(*languages, 0, languageOffset);
    if (!language) return language.error();
    // At this level the high bit has to be clear, the reverse of the two levels above.
    if (language->offsetToData & HighBit)
        return fail("resource directory entry", languageOffset,
                    "the language of " + what + " points at a fourth directory level");

    auto bytes = data(language->offsetToData, what);
    if (!bytes) return bytes.error();
    found.data = *bytes;
    return found;
}

// Any error drops the libraries found so far. Several types whose names match TYPELIB in different
// case all add to the same list.
Expected<std::vector<TypeLibResource>> ResourceWalker::typeLibs() {
    std::vector<TypeLibResource> found;
    const auto types = directory(0);
    if (!types) return types.error();
    for (std::uint32_t t = 0; t < types->count; ++t) {
        std::uint64_t typeOffset = 0;
        const auto type = entry(*types, t, typeOffset);
        if (!type) return type.error();
        if (!(type->nameOrId & HighBit)) continue; // numbered types are the standard ones
        // Only names of the right length are read, so many long ones cost nothing.
        const std::uint32_t nameAt = type->nameOrId & ~HighBit;
        // Checked for every named type, so a name that runs past the section fails the walk even
        // when its type is of no interest.
        const auto length = nameLength(nameAt);
        if (!length) return length.error();
        if (*length != TypeLibTypeName.size()) continue;
        // At a fixed 7 characters the read costs little, so type names are not charged to budget_
        // as resource names are.
        const auto typeName = nameText(nameAt, *length);
        if (!typeName) return typeName.error();
        // Other types are left before their directories are entered, so damage below them does not
        // affect the result.
        if (!isTypeLibName(*typeName)) continue;
        if (!(type->offsetToData & HighBit))
            return fail("resource directory entry", typeOffset,
                        "type TYPELIB holds data where its directory of names belongs");

        const auto names = directory(type->offsetToData & ~HighBit);
        if (!names) return names.error();
        for (std::uint32_t n = 0; n < names->count; ++n) {
            std::uint64_t nameOffset = 0;
            const auto nameEntry = entry(*names, n, nameOffset);
            if (!nameEntry) return nameEntry.error();
            auto one = resource(*nameEntry, nameOffset);
            if (!one) return one.error();
            found.push_back(std::move(*one));
        }
    }
    // Numbered resources come first, by ascending id, then the named ones in file order: "B", 3,
    // "A", 1 becomes 1, 3, "B", "A". The sort has to be stable to keep that file order.
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        const bool aNamed = !a.name.empty(), bNamed = !b.name.empty();
        if (aNamed != bNamed) return bNamed;
        return !aNamed && a.id < b.id;
    });
    return found;
}

} // namespace

// Looks at the DOS header and the signature only, so true does not promise that readHeaders will
// accept the file. A header offset past the end of the file gives false.
bool looksLikePe(const ByteReader &file) {
    const auto dos = file.read<DosHeader>(0);
    if (!dos || dos->magic != DosMagic) return false;
    const auto signature = file.u32(dos->peHeaderOffset);
    return signature && *signature == PeSignature;
}

Expected<std::vector<TypeLibResource>> typeLibResources(const ByteReader &file) {
    const auto headers = readHeaders(file);
    if (!headers) return headers.error();
    // No resource directory is not an error: the caller gets an empty list, which selectTypeLib
    // would then refuse.
    if (headers->resources.rva == 0) return std::vector<TypeLibResource>{};

    const auto where = place(headers->sections, headers->resources.rva);
    if (!where)
        return failAt(file, "resource data directory", headers->resourcesAt,
                      "RVA " + hex(headers->resources.rva) + " lies in no section");
    // Bounded by the section rather than by the data directory's size, the looser of the two,
    // so that a wrong size alone does not lose the libraries.
    const std::uint64_t end = std::min<std::uint64_t>(where->sectionEnd, file.size());
    // place() can return an offset beyond the section's bytes in the file, and the unsigned
    // subtraction below would then wrap to a huge length.
    if (where->fileOffset > end)
        return failAt(file, "resource directory", where->fileOffset,
                      "past the end of " + where->section + " in the file (ends at " + hex(end) + ")");
    auto tree = file.sub(where->fileOffset, end - where->fileOffset, "resource directory");
    if (!tree) return tree.error();
    ResourceWalker walker(file, headers->sections, *tree, where->fileOffset, where->section);
    return walker.typeLibs();
}

// An exact id wins. Number 1 otherwise means the first in the list, which also reaches a library
// that is named or numbered differently. With ids 2 and 3, number 1 gives 2, number 3 gives 3, and
// number 4 fails with a message listing "2, 3".
Expected<ByteReader> selectTypeLib(const std::vector<TypeLibResource> &resources, std::uint32_t number) {
    if (resources.empty()) return Error{"the file holds no type library resource"};
    for (const auto &resource : resources)
        if (resource.name.empty() && resource.id == number) return resource.data;
    if (number == 1) return resources.front().data;
    std::string present;
    for (const auto &resource : resources) {
        if (!present.empty()) present += ", ";
        present += resource.name.empty() ? std::to_string(resource.id) : "\"" + resource.name + "\"";
    }
    return Error{"no type library resource number " + std::to_string(number) + " (the file has: " + present + ")"};
}

} // namespace qm::typelib::pe
