#!/usr/bin/env python3
"""Build a small PE32 or PE32+ DLL image that carries type library files as resources.

    make-pe-fixture.py --pe32plus -o out.dll a.tlb b.tlb

The inputs become resources of type "TYPELIB" numbered 1..n, language 0x409. The image holds no
code: a dummy .rdata section comes first, then .rsrc, whose virtual address differs from its file
offset so that a reader has to translate addresses through the section table. The output is
byte-for-byte reproducible (no time stamps), for committed test fixtures.
"""

import argparse
import struct
import sys

FILE_ALIGNMENT = 0x200
SECTION_ALIGNMENT = 0x1000
PE_HEADER_OFFSET = 0x80  # not the smallest possible, so that readers must really follow e_lfanew
DATA_DIRECTORY_COUNT = 16
RESOURCE_DIRECTORY_INDEX = 2
LANGUAGE = 0x409
HIGH_BIT = 0x80000000  # a directory entry names a string / points at a subdirectory

SECTION_READ_INITIALISED = 0x40000040
FILE_EXECUTABLE_IMAGE = 0x0002
FILE_32BIT_MACHINE = 0x0100
FILE_LARGE_ADDRESS_AWARE = 0x0020
FILE_DLL = 0x2000
SUBSYSTEM_WINDOWS_GUI = 2

SECTION_HEADER = struct.Struct("<8sIIIIIIHHI")
DIRECTORY_TABLE = struct.Struct("<IIHHHH")
DIRECTORY_ENTRY = struct.Struct("<II")
DATA_ENTRY = struct.Struct("<IIII")
assert SECTION_HEADER.size == 40 and DIRECTORY_TABLE.size == 16
assert DIRECTORY_ENTRY.size == 8 and DATA_ENTRY.size == 16


def align(value, alignment):
    return (value + alignment - 1) // alignment * alignment


def pad(data, alignment):
    return data + bytes(align(len(data), alignment) - len(data))


def directory_table(named, numbered):
    return DIRECTORY_TABLE.pack(0, 0, 0, 0, named, numbered)


def resource_section(libraries, type_name, section_rva):
    """The .rsrc contents in the order linkers write them: the three directory levels, the data
    entries, the type name, then the data. Offsets in the tree are relative to the section;
    the data entries hold RVAs."""
    count = len(libraries)
    names_directory = DIRECTORY_TABLE.size + DIRECTORY_ENTRY.size
    language_directories = names_directory + DIRECTORY_TABLE.size + count * DIRECTORY_ENTRY.size
    language_directory_size = DIRECTORY_TABLE.size + DIRECTORY_ENTRY.size
    data_entries = language_directories + count * language_directory_size
    type_string = data_entries + count * DATA_ENTRY.size
    encoded_name = struct.pack("<H", len(type_name)) + type_name.encode("utf-16-le")

    data_offsets = []
    position = align(type_string + len(encoded_name), 8)
    for library in libraries:
        data_offsets.append(position)
        position = align(position + len(library), 8)

    out = bytearray()
    out += directory_table(1, 0)
    out += DIRECTORY_ENTRY.pack(HIGH_BIT | type_string, HIGH_BIT | names_directory)
    out += directory_table(0, count)
    for number in range(count):
        language_directory = language_directories + number * language_directory_size
        out += DIRECTORY_ENTRY.pack(number + 1, HIGH_BIT | language_directory)
    for number in range(count):
        out += directory_table(0, 1)
        out += DIRECTORY_ENTRY.pack(LANGUAGE, data_entries + number * DATA_ENTRY.size)
    for library, offset in zip(libraries, data_offsets):
        out += DATA_ENTRY.pack(section_rva + offset, len(library), 0, 0)
    out += encoded_name
    for library, offset in zip(libraries, data_offsets):
        out += bytes(offset - len(out)) + library
    return bytes(out)


def optional_header(pe32plus, size_of_initialised_data, image_size, headers_size, resources):
    directories = [(0, 0)] * DATA_DIRECTORY_COUNT
    directories[RESOURCE_DIRECTORY_INDEX] = resources
    packed_directories = b"".join(struct.pack("<II", *d) for d in directories)
    linker = (14, 0)
    versions = (6, 0, 0, 0, 6, 0)  # operating system, image, subsystem
    if pe32plus:
        fixed = struct.pack("<HBBIIIIIQIIHHHHHHIIIIHHQQQQII", 0x20B, *linker, 0,
                            size_of_initialised_data, 0, 0, 0, 0x180000000, SECTION_ALIGNMENT,
                            FILE_ALIGNMENT, *versions, 0, image_size, headers_size, 0,
                            SUBSYSTEM_WINDOWS_GUI, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0,
                            DATA_DIRECTORY_COUNT)
        assert len(fixed) == 112
    else:
        fixed = struct.pack("<HBBIIIIIIIIIHHHHHHIIIIHHIIIIII", 0x10B, *linker, 0,
                            size_of_initialised_data, 0, 0, 0, 0, 0x10000000, SECTION_ALIGNMENT,
                            FILE_ALIGNMENT, *versions, 0, image_size, headers_size, 0,
                            SUBSYSTEM_WINDOWS_GUI, 0, 0x100000, 0x1000, 0x100000, 0x1000, 0,
                            DATA_DIRECTORY_COUNT)
        assert len(fixed) == 96
    return fixed + packed_directories


def image(libraries, pe32plus, type_name):
    optional_size = (112 if pe32plus else 96) + DATA_DIRECTORY_COUNT * 8
    section_table = PE_HEADER_OFFSET + 4 + 20 + optional_size
    headers_size = align(section_table + 2 * SECTION_HEADER.size, FILE_ALIGNMENT)

    dummy = b"Quillmark PE fixture: no code here.\0"
    dummy_rva, dummy_file = SECTION_ALIGNMENT, headers_size
    dummy_raw_size = align(len(dummy), FILE_ALIGNMENT)

    rsrc_rva = align(dummy_rva + len(dummy), SECTION_ALIGNMENT)
    rsrc_file = dummy_file + dummy_raw_size
    rsrc = resource_section(libraries, type_name, rsrc_rva)
    rsrc_raw_size = align(len(rsrc), FILE_ALIGNMENT)
    image_size = align(rsrc_rva + len(rsrc), SECTION_ALIGNMENT)

    machine = 0x8664 if pe32plus else 0x14C
    characteristics = FILE_EXECUTABLE_IMAGE | FILE_DLL
    characteristics |= FILE_LARGE_ADDRESS_AWARE if pe32plus else FILE_32BIT_MACHINE

    out = bytearray(PE_HEADER_OFFSET)
    out[0:2] = b"MZ"
    out[0x3C:0x40] = struct.pack("<I", PE_HEADER_OFFSET)
    out += b"PE\0\0"
    out += struct.pack("<HHIIIHH", machine, 2, 0, 0, 0, optional_size, characteristics)
    out += optional_header(pe32plus, dummy_raw_size + rsrc_raw_size, image_size, headers_size,
                           (rsrc_rva, len(rsrc)))
    assert len(out) == section_table
    out += SECTION_HEADER.pack(b".rdata", len(dummy), dummy_rva, dummy_raw_size, dummy_file,
                               0, 0, 0, 0, SECTION_READ_INITIALISED)
    out += SECTION_HEADER.pack(b".rsrc", len(rsrc), rsrc_rva, rsrc_raw_size, rsrc_file,
                               0, 0, 0, 0, SECTION_READ_INITIALISED)
    out = pad(out, FILE_ALIGNMENT)
    out += pad(dummy, FILE_ALIGNMENT)
    out += pad(rsrc, FILE_ALIGNMENT)
    return bytes(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    kind = parser.add_mutually_exclusive_group(required=True)
    kind.add_argument("--pe32", action="store_true", help="a 32-bit image (optional header 0x10B)")
    kind.add_argument("--pe32plus", action="store_true",
                      help="a 64-bit image (optional header 0x20B)")
    parser.add_argument("-o", "--output", required=True, help="the image to write")
    parser.add_argument("--type-name", default="TYPELIB",
                        help="the resource type name to write (default TYPELIB)")
    parser.add_argument("libraries", nargs="+", help="type library files, resources 1..n")
    args = parser.parse_args()

    libraries = []
    for path in args.libraries:
        with open(path, "rb") as f:
            libraries.append(f.read())
    with open(args.output, "wb") as f:
        f.write(image(libraries, args.pe32plus, args.type_name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
