#!/usr/bin/env bash
# Installs the build into a temporary prefix, copies that prefix to another folder, moves the
# build tree out of the way, and checks that the copy works alone: quillmark-doc documents the
# bundled example (its stdole2 import resolved from the installed data), the windowed program
# starts offscreen, registers its own Morvida and Tessavel and finds its manual, and the
# catalogue lists them; without its documentation engine quillmark-doc says so. Run after a build (CI runs it after ./test); takes a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
build_dir=$source_dir/build
[ -x "$build_dir/cli/quillmark-doc" ] || { echo "install-check: build first (./test or tools/setup.sh)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quillmark-install-check.XXXXXX")
moved_build=
restore() {
  # The build tree comes back whatever happened, before the temporary folder goes.
  if [ -n "$moved_build" ] && [ -d "$moved_build" ]; then mv "$moved_build" "$build_dir"; fi
  rm -rf "$work"
}
trap restore EXIT
trap 'exit 130' INT TERM

fail() {
  echo "install-check: $*" >&2
  exit 1
}

cmake --install "$build_dir" --prefix "$work/prefix/usr" >/dev/null
# Another folder than the one installed into, so that nothing may depend on the prefix's path.
cp -a "$work/prefix" "$work/elsewhere"
installed=$work/elsewhere/usr
cp "$source_dir/examples/gallery/gallery.tlb" "$work/gallery.tlb"

moved_build=$build_dir.install-check-$$
mv "$build_dir" "$moved_build"

# A user who has never run Quillmark: empty registry and home, no Wine prefix, no overrides.
mkdir -p "$work/home" "$work/registry" "$work/runtime"
chmod 700 "$work/runtime"
run_installed() {
  env -u QUILLMARK_DATA_DIR -u QUILLMARK_TYPELIB_PATH \
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" \
    QUILLMARK_REGISTRY_DIR="$work/registry" WINEPREFIX="$work/no-wine" QT_QPA_PLATFORM=offscreen \
    "$@"
}

for program in bin/quillmark bin/quillmark-doc bin/quillmark-regsvr libexec/quillmark-doc; do
  [ -x "$installed/$program" ] || fail "$program is not installed"
  if ldd "$installed/$program" | grep -q "not found"; then
    fail "$program does not find its libraries: $(ldd "$installed/$program" | grep "not found")"
  fi
done

# The release files the build fills in: no placeholder left, the completion is valid bash.
for page in "$installed"/share/man/man1/quillmark*.1.gz; do
  if zcat "$page" | grep -q "@[A-Z_]*@"; then fail "$page has a placeholder left: $(zcat "$page" | grep -m1 "@[A-Z_]*@")"; fi
done
bash -n "$installed/share/bash-completion/completions/quillmark-doc" || fail "the bash completion does not parse"
[ -f "$installed/share/quillmark/manual/index.html" ] || fail "the data folder's manual/ does not lead to the manual"

run_installed "$installed/bin/quillmark-doc" document "$work/gallery.tlb" --format pdf -o "$work/gallery.pdf" \
  2>"$work/document.err" || fail "quillmark-doc document failed: $(cat "$work/document.err")"
[ -s "$work/document.err" ] && fail "quillmark-doc document complained: $(cat "$work/document.err")"
# The gallery's TitleFont is a stdole IFontDisp: named so only when stdole2.tlb was found.
pdftotext "$work/gallery.pdf" "$work/gallery.txt"
grep -q "Property Get/Set TitleFont As stdole.IFontDisp" "$work/gallery.txt" \
  || fail "the PDF of the example does not resolve its stdole2 import"

# The windowed program runs until it is closed; still running after a few seconds is success.
status=0
run_installed timeout 6 "$installed/bin/quillmark" 2>"$work/quillmark.err" || status=$?
[ "$status" -eq 124 ] || fail "quillmark ended with status $status: $(cat "$work/quillmark.err")"
for name in Morvida Tessavel; do
  grep -q "$name was not registered for this user; registered $installed/lib" "$work/quillmark.err" \
    || fail "quillmark did not register its own $name: $(cat "$work/quillmark.err")"
done
if grep -E "manual is missing|font aliases|cannot" "$work/quillmark.err"; then
  fail "quillmark started with problems"
fi

run_installed "$installed/bin/quillmark-doc" catalogue >"$work/catalogue.txt"
for library in "Morvida error trace" "Tessavel hyperlink label"; do
  grep "$library" "$work/catalogue.txt" | grep "$installed/lib" >/dev/null \
    || fail "the catalogue lacks the installed $library: $(cat "$work/catalogue.txt")"
done
grep -q "Tessavel.Pennacor" "$work/catalogue.txt" || fail "the catalogue lacks the control Tessavel.Pennacor"

# A copy that lost its engine: the engine's calls say so and fail; reading ones still work.
mv "$installed/libexec/quillmark-doc" "$work/engine"
status=0
run_installed "$installed/bin/quillmark-doc" document "$work/gallery.tlb" --format pdf -o "$work/lost.pdf" \
  2>"$work/lost.err" || status=$?
[ "$status" -eq 2 ] || fail "quillmark-doc without its engine ended with status $status"
grep -q "cannot start the documentation engine" "$work/lost.err" \
  || fail "quillmark-doc without its engine did not say so: $(cat "$work/lost.err")"
run_installed "$installed/bin/quillmark-doc" dump "$work/gallery.tlb" >/dev/null \
  || fail "quillmark-doc dump needs the engine"
mv "$work/engine" "$installed/libexec/quillmark-doc"

echo "install-check: the installed copy documents, starts, registers its components and finds its data"
