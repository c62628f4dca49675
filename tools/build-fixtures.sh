#!/usr/bin/env bash
# Remakes every compiled type library in the repository from its IDL: Quillmark's stdole2.tlb,
# the test fixtures in tests/fixtures/typelib (including the binary-patched ones), the written SLTG
# fixture and the bundled example. A developer tool: the compiled files are committed and CI does
# not run this.
#
# Needs widl (Debian package wine64-tools or widl), iconv and python3. The build time widl writes
# into each file is replaced by a fixed one, so an unchanged IDL gives an unchanged file.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in widl iconv python3; do
  command -v "$tool" >/dev/null || { echo "build-fixtures: $tool not found" >&2; exit 1; }
done

wine_include=/usr/include/wine/wine/windows
[ -d "$wine_include" ] || { echo "build-fixtures: $wine_include not found (install wine64-tools)" >&2; exit 1; }

stdole_dir=data/typelib
fixtures=tests/fixtures/typelib
patch=(python3 tools/patch-typelib-fixture.py)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# compile OUTPUT IDL [widl options...]: compile into the work folder, then fix the build time.
compile() {
  local output=$1 idl=$2
  shift 2
  local raw="$work/$(basename "$output")"
  widl -t -I "$wine_include" -L "$stdole_dir" "$@" -o "$raw" "$idl"
  "${patch[@]}" fixed-stamp "$raw" "$output"
  echo "built $output"
}

# derive PATCH SOURCE OUTPUT
derive() {
  "${patch[@]}" "$1" "$2" "$3"
  echo "built $3 ($1)"
}

# 1. stdole first: everything else imports it.
compile "$stdole_dir/stdole2.tlb" "$stdole_dir/stdole2.idl" --win32

# 2. fixtures that import only stdole
compile "$fixtures/prototypes.tlb" "$fixtures/prototypes.idl" --win32
compile "$fixtures/prototypes-win64.tlb" "$fixtures/prototypes.idl" --win64

iconv -f UTF-8 -t CP1251 "$fixtures/codepage-1251.utf8.idl" > "$fixtures/codepage-1251.idl"
compile "$fixtures/codepage-1251.tlb" "$fixtures/codepage-1251.idl" --win32
compile "$fixtures/codepage-1252.tlb" "$fixtures/codepage-1252.idl" --win32

compile "$work/helpstrings-markers.tlb" "$fixtures/helpstrings.idl" --win32
derive line-breaks "$work/helpstrings-markers.tlb" "$fixtures/helpstrings.tlb"

# widl warns "duplicate uuid {00020430-...}" here (it records stdole's GUID once per imported
# record that has no GUID of its own); the file is fine.
compile "$fixtures/dispatch-lists-iunknown.tlb" "$fixtures/dispatch-lists-iunknown.idl" --win32
compile "$fixtures/case-names.tlb" "$fixtures/case-names.idl" --win32
compile "$fixtures/complete.tlb" "$fixtures/complete.idl" --win32

# 3. the binary-patched fixtures
compile "$fixtures/patch-base.tlb" "$fixtures/patch-base.idl" --win32
for name in self-alias alias-cycle unnamed-accessor out-of-order embedded-nul duplicate-name; do
  derive "$name" "$fixtures/patch-base.tlb" "$fixtures/$name.tlb"
done
derive members-cut "$fixtures/prototypes.tlb" "$fixtures/members-cut.tlb"
derive name-cut "$fixtures/prototypes.tlb" "$fixtures/name-cut.tlb"

# 4. fixtures that import other fixtures
compile "$fixtures/importer.tlb" "$fixtures/importer.idl" --win32 -I "$fixtures" -L "$fixtures"

# 4b. the builds a comparison tells apart: one library, one -D switch per change
diffs=tests/fixtures/diff
compile "$diffs/base.tlb" "$diffs/versions.idl" --win32
compile "$diffs/base-win64.tlb" "$diffs/versions.idl" --win64
for change in library-version enum-value-changed enum-member-added type-removed type-added \
    record-layout-changed interface-id-changed class-id-changed member-id-changed vtable-inserted \
    vtable-appended member-removed parameter-added parameter-retyped parameter-renamed \
    optional-parameter-appended default-interface-replaced class-made-noncreatable interface-made-hidden \
    interface-made-restricted dual-dropped library-id-changed library-renamed locale-changed \
    help-file-changed description-changed enum-id-changed record-id-changed kind-changed field-renamed \
    aliased-type-changed interface-made-nonextensible base-interface-changed result-type-changed \
    default-value-changed sink-member-id-changed class-made-licensed interface-no-longer-implemented \
    event-interface-removed class-no-longer-aggregatable module-file-changed enumerator-id-changed; do
  switch=$(echo "$change" | tr 'a-z-' 'A-Z_')
  compile "$diffs/$change.tlb" "$diffs/versions.idl" --win32 "-D$switch"
done

# 5. the bundled example
compile examples/gallery/gallery.tlb examples/gallery/gallery.idl --win32

# 6. the generated libraries of the document benchmark, in three sizes to show how time grows
for classes in 125 250 500; do
  python3 tools/make-bench-library.py "$classes" > "bench/data/bench$classes.idl"
  compile "bench/data/bench$classes.tlb" "bench/data/bench$classes.idl" --win32
done
# and one of the size of a browser's object model (mshtml.tlb): 60 classes, each with an
# interface of 120 members and a source interface of 30 events, some 380 pages
python3 tools/make-bench-library.py 60 --interfaces 60 --members 120 --events 30 > bench/data/benchlarge.idl
compile bench/data/benchlarge.tlb bench/data/benchlarge.idl --win32

# 7. the SLTG fixture widl cannot write, from its description (the SLTG/MSFT twins beside it
# come from another SLTG writer and are kept as they are)
python3 tools/write-sltg-fixture.py tests/fixtures/sltg/classes.json tests/fixtures/sltg/classes.sltg.tlb
echo "built tests/fixtures/sltg/classes.sltg.tlb"
