#!/usr/bin/env bash
# tools/screenshots.sh FOLDER [DISPLAY]: pictures of Quillmark's windows as a person sees them,
# as PNG files in FOLDER. Starts its own X server (Xvfb, on display :99 unless another is named)
# with the openbox window manager, so real fonts, styles and window activation are drawn, runs
# build/tools/screenshots/quillmark-screenshots there and stops both again.
# Needs: xvfb, openbox, x11-utils (xdpyinfo), and a build (cmake --build build --target quillmark-screenshots).
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 FOLDER [DISPLAY]" >&2
  exit 1
fi
folder=$1
display=${2:-:99}
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$root/build/tools/screenshots/quillmark-screenshots"
[ -x "$program" ] || { echo "$0: $program is not built (cmake --build build --target quillmark-screenshots)" >&2; exit 1; }
for tool in Xvfb openbox xdpyinfo; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 1; }
done

if DISPLAY=$display xdpyinfo >/dev/null 2>&1; then
  echo "$0: display $display is taken; name a free one: $0 FOLDER :N" >&2
  exit 1
fi

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
# Xvfb is ready when a client can connect; give it up to five seconds.
for _ in $(seq 50); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  kill -0 "${pids[0]}" 2>/dev/null || { echo "$0: Xvfb could not start on $display" >&2; exit 1; }
  sleep 0.1
done
DISPLAY=$display openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

mkdir -p "$folder"
DISPLAY=$display QT_QPA_PLATFORM=xcb "$program" "$folder"
echo "Pictures written to $folder:"
ls "$folder"
