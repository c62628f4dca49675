#!/usr/bin/env python3
"""Writes the IDL of a generated benchmark library: CLASSES classes of MEMBERS members each.

    tools/make-bench-library.py CLASSES > bench/data/benchN.idl
    tools/make-bench-library.py CLASSES --interfaces N --members M --events E > bench/data/benchlarge.idl

By default the classes share eight default interfaces of 40 members, because widl cannot write a
library of much more than 500 type descriptions; every class still documents 40 members. With
--interfaces equal to CLASSES every class has an interface of its own, and with --events each
class also has a source interface of that many events, as the classes of a browser's object
model have: 70 classes of 140 members and 30 events make a library of the size of mshtml.tlb.
"""
import argparse
import sys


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


def event_lines(e):
    if e % 2 == 0:
        return [f'        [id({e + 1}), helpstring("Event {e}: raised when the state changes")] void OnChange{e}();']
    return [f'        [id({e + 1})] VARIANT_BOOL OnBefore{e}([in] long reason, [in] BSTR detail);']


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('classes', type=int)
    parser.add_argument('--interfaces', type=int, default=8)
    parser.add_argument('--members', type=int, default=40)
    parser.add_argument('--events', type=int, default=0)
    args = parser.parse_args()
    classes, interfaces, members = args.classes, args.interfaces, args.members
    out = ['import "oaidl.idl";',
           '[',
           '    uuid(7E57B000-0000-4000-8000-000000000000),',
           '    version(1.0),',
           f'    helpstring("Benchmark library: {classes} classes of {members} members")',
           ']',
           f'library BenchLibrary{classes}',
           '{',
           '    importlib("stdole2.tlb");']
    for i in range(interfaces):
        out.append(f'    [uuid(7E57C{i:03X}-0000-4000-8000-000000000000), dual, oleautomation, '
                   f'helpstring("Members shared by one class in {interfaces}")]')
        out.append(f'    interface IThing{i} : IDispatch')
        out.append('    {')
        for m in range(members):
            out.extend(member_lines(m))
        out.append('    };')
    if args.events:
        for c in range(classes):
            out.append(f'    [uuid(7E57E{c:03X}-0000-4000-8000-000000000000), helpstring("Events of class {c}")]')
            out.append(f'    dispinterface DThingEvents{c}')
            out.append('    {')
            out.append('    properties:')
            out.append('    methods:')
            for e in range(args.events):
                out.extend(event_lines(e))
            out.append('    };')
    for c in range(classes):
        out.append(f'    [uuid(7E57{0xD000 + c:04X}-0000-4000-8000-000000000000), helpstring("Class {c}")]')
        events = f' [default, source] dispinterface DThingEvents{c};' if args.events else ''
        out.append(f'    coclass Thing{c:03d} {{ [default] interface IThing{c % interfaces};{events} }};')
    out.append('};')
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
