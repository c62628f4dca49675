#!/usr/bin/env bash
# Documents each library to PDF and to RTF with quillmark-doc, lays the RTF out with LibreOffice
# (headless) and compares the page counts: a reader of the RTF should find the document on the
# pages that the contents and the index name.
#
#   tools/compare-rtf-pages.sh [LIBRARY...]
#
# Without arguments: the bundled example and three of Wine's libraries (scrrun.dll, msxml3.dll,
# mshtml.tlb). Prints one line per library (ours, LibreOffice's, the difference in percent) and
# exits 1 when any differs by more than 1 %. A developer tool: needs a build in build/,
# LibreOffice (soffice) and pdfinfo (poppler-utils); CI does not run it.
set -euo pipefail
cd "$(dirname "$0")/.."

doc=build/cli/quillmark-doc
[ -x "$doc" ] || { echo "compare-rtf-pages: build $doc first" >&2; exit 1; }
for tool in soffice pdfinfo; do
  command -v "$tool" >/dev/null || { echo "compare-rtf-pages: $tool not found" >&2; exit 1; }
done

wine_dir=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows
if [ $# -eq 0 ]; then
  set -- examples/gallery/gallery.tlb "$wine_dir/scrrun.dll" "$wine_dir/msxml3.dll" "$wine_dir/mshtml.tlb"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A registry and a LibreOffice profile of this run's own, so that neither the user's settings
# nor a running LibreOffice change the figures.
export QUILLMARK_REGISTRY_DIR="$work/registry"
export QT_QPA_PLATFORM=offscreen
profile="file://$work/libreoffice"

pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }

status=0
printf '%-16s %6s %12s %8s\n' library ours libreoffice diff
for library in "$@"; do
  name=$(basename "$library")
  name=${name%.*}
  "$doc" document "$library" --format pdf -o "$work/$name.pdf" >/dev/null
  "$doc" document "$library" --format rtf -o "$work/$name.rtf" >/dev/null
  soffice "-env:UserInstallation=$profile" --headless --convert-to pdf --outdir "$work/lo" \
    "$work/$name.rtf" >/dev/null 2>&1
  ours=$(pages "$work/$name.pdf")
  theirs=$(pages "$work/lo/$name.pdf")
  diff=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { d = (b - a) * 100 / a; printf "%+.1f%%", d }')
  printf '%-16s %6s %12s %8s\n' "$name" "$ours" "$theirs" "$diff"
  awk -v a="$ours" -v b="$theirs" 'BEGIN { d = b - a; if (d < 0) d = -d; exit (d * 100 > a) }' || status=1
done
exit $status
