#!/usr/bin/env python3
"""Writes a small SLTG-format type library from a JSON description of it.

widl's SLTG writer cannot write coclasses, dispinterfaces, modules, imported references or
compressed help strings, so the reader's fixtures for them are written block by block here:

    tools/write-sltg-fixture.py tests/fixtures/sltg/classes.json tests/fixtures/sltg/classes.sltg.tlb

The description (see tests/fixtures/sltg/classes.json):
  library: name, guid, version "major.minor", lcid, help, helpfile, helpcontext, flags;
  "compress": true stores every help string but the library's as a compressed bit stream with a
  decoding table, as some writers do; "imports": name -> {guid, version, lcid, path} for the
  `*\\G` strings of imported libraries; "types": each with kind (enum, record, module,
  interface, dispatch, coclass, alias, union), name, guid, version, help, helpcontext, flags,
  size, alignment, and its members: "impls" [{ref, flags}], "funcs" [{name, memid, invoke,
  kind (virtual, dispatch, static), result, params [{name, type, flags}], optional, vtable,
  help, helpcontext, flags}], "vars" [{name, memid, type, const (a number or string), offset,
  dispatch, readonly, help, helpcontext, flags}], "alias" (a type).
A type is a variant type name ("I4", "BSTR", "VOID", ...), "ptr:T", "safearray:T",
"carray:N:T" (N elements), or "ref:Name" (a type of this library) or "ref:IMPORT#index".
Parameter flags: a list of "in", "out", "lcid", "retval"; none given means [in].

All values little-endian; the layout follows the format's public descriptions: header, block
entries, index area, the type blocks in order, then the library block with its type list,
help string decoding table and name table.
"""

import json
import struct
import sys
import uuid

VT = {
    "EMPTY": 0, "NULL": 1, "I2": 2, "I4": 3, "R4": 4, "R8": 5, "CY": 6, "DATE": 7, "BSTR": 8,
    "DISPATCH": 9, "ERROR": 10, "BOOL": 11, "VARIANT": 12, "UNKNOWN": 13, "DECIMAL": 14, "I1": 16,
    "UI1": 17, "UI2": 18, "UI4": 19, "I8": 20, "UI8": 21, "INT": 22, "UINT": 23, "VOID": 24,
    "HRESULT": 25, "PTR": 26, "SAFEARRAY": 27, "CARRAY": 28, "USERDEFINED": 29, "LPSTR": 30,
    "LPWSTR": 31,
}
KINDS = ["enum", "record", "module", "interface", "dispatch", "coclass", "alias", "union"]
FUNC_KINDS = {"virtual": 0x4C, "dispatch": 0xCB, "static": 0x8B}
FLAGS_PRESENT = 0x20
NONE = 0xFFFF


def u8(v): return struct.pack("<B", v)
def u16(v): return struct.pack("<H", v & 0xFFFF)
def u32(v): return struct.pack("<I", v & 0xFFFFFFFF)
def guid(text): return uuid.UUID(text).bytes_le if text else bytes(16)


def counted(data):
    return u16(NONE) if data is None else u16(len(data)) + data


class Names:
    """The name table: each entry 8 header bytes, the text and a NUL, padded to an even length."""

    def __init__(self, codec):
        self.codec = codec
        self.data = bytearray()
        self.offsets = {}

    def __call__(self, text):
        if text is None:
            return NONE
        if text not in self.offsets:
            self.offsets[text] = len(self.data)
            entry = b"\xff" * 8 + text.encode(self.codec) + b"\0"
            if len(entry) % 2:
                entry += b"\0"
            self.data += entry
        return self.offsets[text]


class HelpCoder:
    """A decoding tree over every word of the help strings: a branch is 0x80 and the big-endian
    offset of its 0 side, its 1 side follows it; a leaf is a byte, the word and a NUL; the empty
    word ends a string."""

    def __init__(self, texts, codec):
        words = sorted({w for t in texts for w in t.split(" ") if w})
        self.codec = codec
        self.table = bytearray()
        self.codes = {}
        self._node([w.encode(codec) for w in words] + [b""], "")
        self.max_length = max([len(t.encode(codec)) for t in texts] + [0]) + 1

    def _node(self, words, path):
        if len(words) == 1:
            self.codes[words[0]] = path
            self.table += b"\x01" + words[0] + b"\0"
            return
        at = len(self.table)
        self.table += b"\x80\0\0"
        half = (len(words) + 1) // 2
        self._node(words[:half], path + "1")
        zero = len(self.table)
        self.table[at + 1:at + 3] = struct.pack(">H", zero)
        self._node(words[half:], path + "0")

    def encode(self, text):
        bits = "".join(self.codes[w.encode(self.codec)] for w in text.split(" ") if w) + self.codes[b""]
        bits += "0" * (-len(bits) % 8)
        return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


class TypeBlock:
    def __init__(self, lib, desc):
        self.lib = lib
        self.desc = desc
        self.refs = []
        self.members = bytearray()

    def ref(self, target):
        if "#" in target:
            name, index = target.split("#")
            imp = self.lib.desc["imports"][name]
            text = "*\\G{%s}#%s#%x#%s#%s" % (imp["guid"].upper(), imp["version"], imp["lcid"], imp["path"], name)
            entry = "*\\R%x*#%x" % (self.lib.names(text), int(index, 0))
        else:
            entry = "*\\Rffff*#%x" % self.lib.type_index(target)
        if entry not in self.refs:
            self.refs.append(entry)
        return self.refs.index(entry)

    def words(self, text):
        """The type words of a type: variant type in the low bits, pointers to a base type in
        one word with bits 9-11 set."""
        if text.startswith("ptr:"):
            inner = text[4:]
            if inner in VT and inner not in ("PTR", "USERDEFINED", "CARRAY", "SAFEARRAY"):
                return [VT[inner] | 0x0E00]
            return [VT["PTR"]] + self.words(inner)
        if text.startswith("safearray:"):
            return [VT["SAFEARRAY"], NONE] + self.words(text[10:])
        if text.startswith("carray:"):
            _, count, inner = text.split(":", 2)
            at = self.place(u16(1) + u16(4) + u32(4) + u32(0) + u32(0) + u32(int(count)) + u32(0))
            return [VT["CARRAY"], at] + self.words(inner)
        if text.startswith("ref:"):
            return [VT["USERDEFINED"], 4 * self.ref(text[4:])]
        return [VT[text]]

    def place(self, data):
        at = len(self.members)
        self.members += data
        return at

    def type_field(self, text):
        """A record's type field: the word itself when one word says it, else the offset of
        the words placed in the member data."""
        words = self.words(text)
        if len(words) == 1:
            return True, words[0]
        return False, self.place(b"".join(u16(w) for w in words))

    def help(self, text):
        if text is None:
            return NONE
        if self.lib.coder:
            return self.place(self.lib.coder.encode(text))
        return self.lib.names(text)

    def build(self):
        desc = self.desc
        names = self.lib.names
        impls = desc.get("impls", [])
        funcs = desc.get("funcs", [])
        vars_ = desc.get("vars", [])
        # Records first, in lists; the type words, parameter lists, values and help streams they
        # point to are placed after them and patched in.
        impl_at = [self.place(bytes(22)) for _ in impls]
        func_at = [self.place(bytes(24)) for _ in funcs]
        var_at = [self.place(bytes(20)) for _ in vars_]

        for i, impl in enumerate(impls):
            rec = (u16(0x004A) + u16(impl_at[i + 1] if i + 1 < len(impls) else NONE) + u16(NONE) +
                   u8(impl.get("flags", 0)) + u8(0x80) + u16(0x12) + u16(self.ref(impl["ref"])) +
                   u16(NONE) * 4 + u16(i))
            self.members[impl_at[i]:impl_at[i] + 22] = rec

        for i, f in enumerate(funcs):
            params = f.get("params", [])
            plist = bytearray()
            entries = []
            for p in params:
                flags = p.get("flags", ["in"])
                bits = 0
                if "in" in flags and "out" in flags:
                    bits |= 0x8000
                elif "out" in flags:
                    bits |= 0x4000
                elif "in" not in flags:
                    bits |= 0xC000
                if "lcid" in flags:
                    bits |= 0x2000
                if "retval" in flags:
                    bits |= 0x0080
                entries.append((p, self.words(p["type"]), bits))
            # The low bit of the name word says the type words follow in place.
            for p, words, bits in entries:
                words[0] |= bits
                offset = names(p["name"]) if p.get("name") else 0xFFFE
                if len(words) == 1 or p.get("inline"):
                    plist += u16(offset | 1) + b"".join(u16(w) for w in words)
                else:
                    plist += u16(offset & ~1) + u16(self.place(b"".join(u16(w) for w in words)))
            params_at = self.place(bytes(plist)) if params else NONE
            inline, result = self.type_field(f.get("result", "HRESULT"))
            help_at = self.help(f.get("help"))
            rec = (u8(FUNC_KINDS[f.get("kind", "virtual")] | FLAGS_PRESENT) + u8(f.get("invoke", 1) << 4 | 2) +
                   u16(func_at[i + 1] if i + 1 < len(funcs) else NONE) + u16(names(f["name"])) +
                   u32(f["memid"]) + u16(f.get("helpcontext", 0xFFFE)) + u16(help_at) + u16(params_at) +
                   u8(f.get("callconv", 4) | len(params) << 3) +
                   u8((0x80 if inline else 0) | f.get("optional", 0) << 1) + u16(result) +
                   u16(f.get("vtable", 0)) + u16(f.get("flags", 0)))
            self.members[func_at[i]:func_at[i] + 24] = rec

        previous = None
        for i, v in enumerate(vars_):
            bits = 0
            if v.get("dispatch"):
                bits |= 0x40
            if v.get("readonly"):
                bits |= 0x80
            inline, type_field = self.type_field(v["type"])
            if inline:
                bits |= 0x02
            value = v.get("offset", 0)
            if "const" in v:
                bits |= 0x10
                const = v["const"]
                if isinstance(const, str):
                    value = self.place(counted(const.encode(self.lib.codec)))
                elif v.get("inline_value"):
                    bits |= 0x08
                    value = const
                else:
                    value = self.place(struct.pack("<i", const))
            name = 0xFFFE if v["name"] == previous else names(v["name"])
            previous = v["name"]
            rec = (u8(0x0A | FLAGS_PRESENT) + u8(bits) + u16(var_at[i + 1] if i + 1 < len(vars_) else NONE) +
                   u16(name) + u16(value) + u16(type_field) + u32(v["memid"]) +
                   u16(v.get("helpcontext", 0xFFFE)) + u16(self.help(v.get("help"))) + u16(v.get("flags", 0)))
            self.members[var_at[i]:var_at[i] + 20] = rec

        alias_plain, alias = (0, NONE)
        if "alias" in desc:
            plain, alias = self.type_field(desc["alias"])
            alias_plain = 1 if plain else 0

        tail = (u16(len(funcs)) + u16(len(vars_)) + u16(len(impls)) + u16(0) +
                u16(func_at[0] if funcs else NONE) + u16(var_at[0] if vars_ else NONE) +
                u16(impl_at[0] if impls else NONE) + u16(NONE) * 3 +
                u16(alias) + u16(NONE) + u16(0) + u16(0) + u16(alias_plain) + u16(0) +
                u16(desc.get("size", 4)) + u16(desc.get("alignment", 4)) + u16(NONE) * 2 +
                u16(desc.get("vft", 0)) + u16(NONE) * 4 + u16(0) + u16(0))

        refs = b""
        if self.refs:
            refs = (u8(0xDF) + u8(0) + b"\xff" * 0x42 + u32(8 * len(self.refs)) + b"\xff" * (8 * len(self.refs)) +
                    u16(NONE) + u8(1) + u32(0) + b"".join(counted(r.encode("ascii")) for r in self.refs) + u8(0xDF))
        flags = desc.get("flags", 0)
        major, minor = (int(x) for x in desc.get("version", "0.0").split("."))
        header = (u16(0x0501) + u32(34 if refs else 0xFFFFFFFF) + u32(0xFFFFFFFF) + u32(34 + len(refs)) +
                  u32(0xFFFFFFFF) + u16(major) + u16(minor) + u32(0xFFFE0000) + u8(2 | (flags & 0x1F) << 3) +
                  u8(flags >> 5) + u8(2) + u8(KINDS.index(desc["kind"])) + u32(0))
        assert len(header) == 34
        member_header = u16(1) + u16(NONE) + u8(1) + u32(len(self.members))
        return header + refs + member_header + bytes(self.members) + tail


class Library:
    def __init__(self, desc):
        self.desc = desc
        self.codec = "cp%d" % desc.get("codepage", 1252)
        self.names = Names(self.codec)
        self.coder = None
        if desc.get("compress"):
            texts = [t["help"] for t in desc["types"] if t.get("help")]
            for t in desc["types"]:
                texts += [m["help"] for m in t.get("funcs", []) + t.get("vars", []) if m.get("help")]
            self.coder = HelpCoder(texts, self.codec)

    def type_index(self, name):
        return [t["name"] for t in self.desc["types"]].index(name)

    def build(self):
        desc = self.desc
        types = desc["types"]
        lib_name = self.names(desc["name"])
        blocks = [TypeBlock(self, t).build() for t in types]
        index_names = [chr(ord("B") + 2 * i) + "A" * 9 for i in range(len(types))]

        type_list = bytearray()
        for t, index_name in zip(types, index_names):
            help_bytes = self.coder.encode(t["help"]) if self.coder and t.get("help") else b""
            other = chr(ord(index_name[0]) + 1) + "A" * 9
            type_list += (counted(index_name.encode()) + counted(other.encode()) + u16(NONE) +
                          u16(self.names(t["name"])) + u16(len(help_bytes)) + help_bytes + u16(NONE) +
                          u32(t.get("helpcontext", 0)) + u16(NONE) + guid(t.get("guid")) +
                          u16(KINDS.index(t["kind"])))
        major, minor = (int(x) for x in desc.get("version", "0.0").split("."))
        lib = (u16(0x51CC) + u16(3) + u16(lib_name) + u16(NONE) +
               counted(desc["help"].encode(self.codec) if "help" in desc else None) +
               counted(desc["helpfile"].encode(self.codec) if "helpfile" in desc else None) +
               u32(desc.get("helpcontext", 0)) + u16(1) + u16(desc.get("lcid", 0x409)) + u32(0) +
               u16(desc.get("flags", 0)) + u16(major) + u16(minor) + guid(desc["guid"]))
        lib += b"\xff" * 0x40 + u16(len(types)) + bytes(type_list)
        table = bytes(self.coder.table) if self.coder else b""
        max_length = self.coder.max_length if self.coder else 0
        name_table_at = len(lib) + 4 + 6 + len(table)
        lib += u32(name_table_at) + u16(max_length) + u32(len(table)) + table
        lib += (u16(0xFFFF) + u16(1) + u16(2) + u16(0xFF00) + u16(0xFFFF) + u16(0xFFFF) + b"\xff" * 0x200 +
                u32(len(self.names.data)) + bytes(self.names.data) + u32(0x01FFFF01) + u32(0))

        count = len(types) + 1
        index = b"\x01CompObj\0dir\0" + b"".join(n.encode() + b"\0" for n in index_names)
        entries = b""
        for i, block in enumerate(blocks):
            entries += u32(len(block)) + u16(13 + 11 * i) + u16(i + 2)
        entries += u32(len(lib)) + u16(9) + u16(0)
        header = (b"SLTG" + u16(count + 1) + u16(9) + u16(len(index)) + u16(1) +
                  guid("000204FF-0000-0000-C000-000000000046") + u32(0x44) + u32(0xFFFF0000))
        return header + entries + index + bytes(9) + b"".join(blocks) + lib


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: write-sltg-fixture.py DESCRIPTION.json OUTPUT.tlb")
    with open(sys.argv[1], encoding="utf-8") as f:
        desc = json.load(f)
    data = Library(desc).build()
    with open(sys.argv[2], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
