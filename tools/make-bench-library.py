#!/usr/bin/env python3
"""Writes the IDL of a generated benchmark library: CLASSES classes of 40 members each.

The classes share their default interfaces, eight of them, because widl cannot write a library of
much more than 500 type descriptions; every class still documents 40 members.

    tools/make-bench-library.py CLASSES > bench/data/benchN.idl
"""
import sys

MEMBERS = 40
INTERFACES = 8


def member_lines(m):
    kind = m % 4
    if kind == 0:
        return [f'        [propget, id({m + 1}), helpstring("Property {m}: a text the class keeps")] '
                f'HRESULT Value{m}([out, retval] BSTR *value);',
                f'        [propput, id({m + 1})] HRESULT Value{m}([in] BSTR value);']
    if kind == 1:
        return [f'        [id({m + 1}), helpstring("Method {m}: runs a number of times with the options given")] '
                f'HRESULT Run{m}([in] long count, [in, optional] VARIANT options, [out, retval] VARIANT_BOOL *done);']
    if kind == 2:
        return [f'        [propget, id({m + 1})] HRESULT Count{m}([out, retval] long *value);']
    return [f'        [id({m + 1})] HRESULT Apply{m}([in] BSTR name, [in, defaultvalue(3)] short level, '
            f'[in, defaultvalue("x")] BSTR text);']


def main():
    classes = int(sys.argv[1])
    out = ['import "oaidl.idl";',
           '[',
           '    uuid(7E57B000-0000-4000-8000-000000000000),',
           '    version(1.0),',
           f'    helpstring("Benchmark library: {classes} classes of {MEMBERS} members")',
           ']',
           f'library BenchLibrary{classes}',
           '{',
           '    importlib("stdole2.tlb");']
    for i in range(INTERFACES):
        out.append(f'    [uuid(7E57C{i:03X}-0000-4000-8000-000000000000), dual, oleautomation, '
                   f'helpstring("Members shared by one class in {INTERFACES}")]')
        out.append(f'    interface IThing{i} : IDispatch')
        out.append('    {')
        for m in range(MEMBERS):
            out.extend(member_lines(m))
        out.append('    };')
    for c in range(classes):
        out.append(f'    [uuid(7E57{0xD000 + c:04X}-0000-4000-8000-000000000000), helpstring("Class {c}")]')
        out.append(f'    coclass Thing{c:03d} {{ [default] interface IThing{c % INTERFACES}; }};')
    out.append('};')
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
