#!/usr/bin/env python3
"""Apply one named binary patch to a widl-compiled MSFT type library.

Usage:
    tools/patch-typelib-fixture.py PATCH INPUT.tlb OUTPUT.tlb
    tools/patch-typelib-fixture.py --list

widl cannot write some structures that real type libraries contain (or that break readers), so
the test fixtures that need them are made from a compiled file by changing a few bytes. Each run
applies exactly one patch and writes a new file (OUTPUT may equal INPUT), so every fixture can be
remade from its IDL by tools/build-fixtures.sh. Only the Python 3 standard library is used.

Patches (the ones marked "base" expect tests/fixtures/typelib/patch-base.idl's names):

    fixed-stamp       replace the build time widl records in the library's custom data with a
                      fixed one, so that rebuilding an unchanged IDL gives identical bytes
    self-alias        (base) alias PointAlias refers to itself
    alias-cycle       (base) PointAlias -> PointAlias2 -> PointAlias
    unnamed-accessor  (base) the put accessor of IPatched.Value loses its name (-1)
    out-of-order      (base) the records of IPatched.A and IPatched.C swap places in the record
                      area, and the member table then lists C before B although B's vtable
                      slot comes first
    embedded-nul      (base) the '|' in IPatched.Note's help string becomes a NUL byte
    duplicate-name    (base) the record Point takes the name of the class Patched, so that two
                      types share one name and a lookup by name finds the record first
    members-cut       (prototypes.idl) DWidgetEvents' member counts claim 0xFFFF variables (and the
                      word after them changes), so that its member tables would run past the end of
                      the file and a reader has to leave its members out: a library read in part
    name-cut          (prototypes.idl) DWidgetEvents' name offset points past the name table, so that
                      a reader knows the type only by a stand-in name
    line-breaks       in every help string, '|' becomes a line feed and '~' a carriage return
                      (widl drops a line feed written in a string and keeps "\\n" as two
                      characters, so helpstrings.idl writes these markers instead)

Layout facts relied on (all values little-endian):
  - header: 0x54 bytes; the word at 0x14 holds the flag 0x100 when one more word (the help DLL)
    follows; then one 32-bit offset per type info; then 15 segment descriptors of 16 bytes
    (offset, length, -1, 0x0F). Segment order: type infos, import infos, import files,
    references, GUID hash, GUIDs, name hash, names, strings, type descriptors, array
    descriptors, custom data, custom-data GUIDs, ...
  - a type info entry is 0x64 bytes: member offset at 0x04, member counts at 0x18 (functions in
    the low half, variables in the high half), name offset at 0x34, and for an alias the aliased
    type at 0x54 (a type-descriptor offset, or a negative built-in type).
  - a member block: a 32-bit length L of the record area, the records, then nFuncs+nVars member
    ids, as many name offsets and as many record offsets (relative to the first record).
    The low 16 bits of a record's first word are its size.
  - a type descriptor is 8 bytes; for a user-defined type, vt 0x1D in the low 16 bits of the
    first word and the referenced type info's offset in the second.
  - a name entry: 4 bytes of hash link data, 4 more, a length byte at +8, the text at +12,
    padded to 4 bytes. A string entry: a 16-bit length, the bytes, padded to 4; widl gives
    strings shorter than 3 bytes 4 more bytes of padding.
"""

import struct
import sys

SEG_TYPEINFO, SEG_NAME, SEG_STRING, SEG_TYPEDESC = 0, 7, 8, 9
SEG_CUSTDATA, SEG_CDGUIDS, SEG_GUID = 11, 12, 5
TYPEINFO_SIZE = 0x64

# widl stores the build time twice: as a number and inside a "Created by" text.
GUID_WIDL_TIME = bytes.fromhex('63ba77de7c51d111a2da0000f8773ce9')
GUID_WIDL_TEXT = bytes.fromhex('65ba77de7c51d111a2da0000f8773ce9')
FIXED_TIME = 946684800                        # 2000-01-01 00:00:00 UTC
FIXED_TEXT = b'Sat Jan  1 00:00:00 2000'      # ctime() form, same length as any other date
CREATED_BY = b'Created by WIDL version '


class PatchError(Exception):
    pass


class TypeLib:
    def __init__(self, data):
        self.d = bytearray(data)
        if self.d[:4] != b'MSFT':
            raise PatchError('not an MSFT type library')
        varflags = self.u32(0x14)
        self.ntypes = self.u32(0x20)
        pos = 0x54 + (4 if varflags & 0x100 else 0)
        self.type_offsets = [self.u32(pos + 4 * i) for i in range(self.ntypes)]
        pos += 4 * self.ntypes
        self.segs = []
        for i in range(15):
            off, length, _, marker = struct.unpack_from('<iiii', self.d, pos + 16 * i)
            if marker != 0x0F:
                raise PatchError('segment directory not where expected')
            self.segs.append((off, length))

    # -- raw access
    def u32(self, pos):
        return struct.unpack_from('<I', self.d, pos)[0]

    def i32(self, pos):
        return struct.unpack_from('<i', self.d, pos)[0]

    def put_i32(self, pos, value):
        struct.pack_into('<i', self.d, pos, value)

    def seg(self, index):
        return self.segs[index][0]

    # -- names and type infos
    def name_at(self, offset):
        base = self.seg(SEG_NAME) + offset
        length = self.d[base + 8]
        return bytes(self.d[base + 12:base + 12 + length]).decode('latin-1')

    def type_info(self, name):
        """Returns (offset in the type info segment, absolute position) of the named type."""
        for off in self.type_offsets:
            pos = self.seg(SEG_TYPEINFO) + off
            if self.name_at(self.i32(pos + 0x34)) == name:
                return off, pos
        raise PatchError('no type named %s' % name)

    def typedesc_naming(self, type_offset):
        """Offset of an existing user-defined type descriptor that refers to type_offset."""
        base, length = self.segs[SEG_TYPEDESC]
        for off in range(0, length, 8):
            w0, w1 = struct.unpack_from('<ii', self.d, base + off)
            if (w0 & 0xFFFF) == 0x1D and w1 == type_offset:
                return off
        raise PatchError('no type descriptor refers to type info %#x' % type_offset)

    def members(self, type_name):
        """The member block of a type: (record area start, counts, array positions)."""
        _, pos = self.type_info(type_name)
        memoffset = self.i32(pos + 0x04)
        counts = self.u32(pos + 0x18)
        n = (counts & 0xFFFF) + (counts >> 16)
        length = self.i32(memoffset)
        records = memoffset + 4
        ids = records + length
        return {
            'records': records, 'length': length, 'n': n, 'nfuncs': counts & 0xFFFF,
            'ids': ids, 'names': ids + 4 * n, 'offsets': ids + 8 * n,
        }

    def member_index(self, block, name, nth=0):
        """Table index of the nth member (0-based) with the given name."""
        seen = 0
        for i in range(block['n']):
            name_offset = self.i32(block['names'] + 4 * i)
            if name_offset >= 0 and self.name_at(name_offset) == name:
                if seen == nth:
                    return i
                seen += 1
        raise PatchError('no member %s (#%d)' % (name, nth))

    # -- strings
    def strings(self):
        """Yields (absolute position of the text, length) for each entry of the string table."""
        base, length = self.segs[SEG_STRING]
        off = 0
        while off + 2 <= length:
            n = struct.unpack_from('<H', self.d, base + off)[0]
            yield base + off + 2, n
            off += ((n + 5) & ~3) + (4 if n < 3 else 0)


# ---- the patches ----

def patch_fixed_stamp(tl):
    header_custdata = tl.i32(0x40)
    entry = header_custdata
    done = 0
    while entry >= 0:
        pos = tl.seg(SEG_CDGUIDS) + entry
        guid_off, data_off, next_entry = struct.unpack_from('<iii', tl.d, pos)
        guid = bytes(tl.d[tl.seg(SEG_GUID) + guid_off:tl.seg(SEG_GUID) + guid_off + 16])
        if guid == GUID_WIDL_TIME and data_off >= 0:
            # a 16-bit variant type, then the 32-bit value
            tl.put_i32(tl.seg(SEG_CUSTDATA) + data_off + 2, FIXED_TIME)
            done += 1
        elif guid == GUID_WIDL_TEXT and data_off >= 0:
            value = tl.seg(SEG_CUSTDATA) + data_off
            length = tl.i32(value + 2)
            text = bytes(tl.d[value + 6:value + 6 + length])
            at = text.find(b' at ')
            if not text.startswith(CREATED_BY) or at < 0 or len(text) < at + 4 + len(FIXED_TEXT):
                raise PatchError('unexpected build text %r' % text)
            start = value + 6 + at + 4
            tl.d[start:start + len(FIXED_TEXT)] = FIXED_TEXT
            done += 1
        entry = next_entry
    if done == 0:
        raise PatchError('no widl build time found')


def patch_self_alias(tl):
    own, pos = tl.type_info('PointAlias')
    tl.put_i32(pos + 0x54, tl.typedesc_naming(own))


def patch_alias_cycle(tl):
    first, pos1 = tl.type_info('PointAlias')
    second, pos2 = tl.type_info('PointAlias2')
    tl.put_i32(pos1 + 0x54, tl.typedesc_naming(second))
    tl.put_i32(pos2 + 0x54, tl.typedesc_naming(first))


def patch_unnamed_accessor(tl):
    block = tl.members('IPatched')
    index = tl.member_index(block, 'Value', 1)
    tl.put_i32(block['names'] + 4 * index, -1)


def patch_out_of_order(tl):
    block = tl.members('IPatched')
    n, records = block['n'], block['records']
    offsets = [tl.i32(block['offsets'] + 4 * i) for i in range(n)]
    sizes = [tl.u32(records + off) & 0xFFFF for off in offsets]
    # The records must tile the record area, or moving them would lose bytes.
    order = sorted(range(n), key=lambda i: offsets[i])
    expect = 0
    for i in order:
        if offsets[i] != expect:
            raise PatchError('records do not tile the record area')
        expect += sizes[i]
    if expect != block['length']:
        raise PatchError('record area length does not match the records')

    # 1. Physical order: A's and C's records change places.
    a = tl.member_index(block, 'A')
    b = tl.member_index(block, 'B')
    c = tl.member_index(block, 'C')
    physical = list(order)
    pa, pc = physical.index(a), physical.index(c)
    physical[pa], physical[pc] = physical[pc], physical[pa]
    old = bytes(tl.d[records:records + block['length']])
    new = bytearray()
    new_offsets = list(offsets)
    for i in physical:
        new_offsets[i] = len(new)
        new += old[offsets[i]:offsets[i] + sizes[i]]
    tl.d[records:records + block['length']] = new
    for i in range(n):
        tl.put_i32(block['offsets'] + 4 * i, new_offsets[i])

    # 2. Table order: B and C swap their entries in all three arrays together.
    for array in ('ids', 'names', 'offsets'):
        pb, pc = block[array] + 4 * b, block[array] + 4 * c
        vb, vc = tl.i32(pb), tl.i32(pc)
        tl.put_i32(pb, vc)
        tl.put_i32(pc, vb)


def patch_embedded_nul(tl):
    for pos, length in tl.strings():
        text = bytes(tl.d[pos:pos + length])
        if text.startswith(b'Text before the NUL|'):
            tl.d[pos + text.index(b'|')] = 0
            return
    raise PatchError('help string of IPatched.Note not found')


def patch_duplicate_name(tl):
    _, record = tl.type_info('Point')
    _, coclass = tl.type_info('Patched')
    tl.put_i32(record + 0x34, tl.i32(coclass + 0x34))


def patch_members_cut(tl):
    _, pos = tl.type_info('DWidgetEvents')
    tl.d[pos + 0x1A:pos + 0x1E] = bytes([0xFF, 0xFF, 0x7F, 0x00])


def patch_name_cut(tl):
    _, pos = tl.type_info('DWidgetEvents')
    tl.put_i32(pos + 0x34, 0x7FFFFFF0)


def patch_line_breaks(tl):
    changed = 0
    for pos, length in tl.strings():
        for k in range(pos, pos + length):
            if tl.d[k] == ord('|'):
                tl.d[k] = 0x0A
                changed += 1
            elif tl.d[k] == ord('~'):
                tl.d[k] = 0x0D
                changed += 1
    if changed == 0:
        raise PatchError('no marker found in the help strings')


PATCHES = {
    'fixed-stamp': patch_fixed_stamp,
    'self-alias': patch_self_alias,
    'duplicate-name': patch_duplicate_name,
    'alias-cycle': patch_alias_cycle,
    'unnamed-accessor': patch_unnamed_accessor,
    'out-of-order': patch_out_of_order,
    'embedded-nul': patch_embedded_nul,
    'line-breaks': patch_line_breaks,
    'members-cut': patch_members_cut,
    'name-cut': patch_name_cut,
}


def main(argv):
    if len(argv) == 2 and argv[1] == '--list':
        print('\n'.join(PATCHES))
        return 0
    if len(argv) != 4 or argv[1] not in PATCHES:
        sys.stderr.write(__doc__)
        return 2
    name, source, target = argv[1:]
    with open(source, 'rb') as f:
        data = f.read()
    try:
        tl = TypeLib(data)
        PATCHES[name](tl)
    except PatchError as e:
        sys.stderr.write('%s: %s: %s\n' % (source, name, e))
        return 1
    with open(target, 'wb') as f:
        f.write(tl.d)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
