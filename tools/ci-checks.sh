#!/usr/bin/env bash
# CI's checks after ./test: the suites again with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), the test that paints a long PDF in parts on threads with ThreadSanitizer
# (build-tsan/), each libFuzzer target for a minute on its corpus (build-fuzz/), and clang-tidy
# with the project's .clang-tidy over build/'s compile database, and the format of every C++
# file against .clang-format. Needs the build ./test made.
#
# The sanitizer trees are built with g++ like build/, with warnings shown but not stopping them:
# build/ already stops on them, and g++ warns differently once the sanitizers instrument the
# code. The thread step takes about 70 s on two processors and needs at least two: on one the
# PDF is painted in one part, with no thread to check, and the step says it skipped. Its reports from inside code that is not
# ours (not instrumented, so its locks are unseen) are suppressed in tools/tsan.supp; any other
# report fails it. The fuzz tree needs clang (libFuzzer).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)
fuzz_seconds=${QM_FUZZ_SECONDS:-60}

tools/install-packages.sh clang libclang-rt-14-dev clang-tidy clang-format

step() {
  echo "== $1"
  local started=$SECONDS
  shift
  "$@"
  echo "== done in $((SECONDS - started)) s"
}

# Builds only what the suites run (their executables and what those need), not the benchmarks or
# the programs beside them: the test names are "<executable>/<shard>".
sanitizer_suites() {
  cmake -S . -B build-asan -G Ninja -DQUILLMARK_SANITIZE=ON >/dev/null
  local targets
  mapfile -t targets < <(ctest --test-dir build-asan -N | sed -n 's|^ *Test *#[0-9]*: \([^/]*\)/.*|\1|p' | sort -u)
  cmake --build build-asan --parallel "$jobs" --target "${targets[@]}"
  QT_QPA_PLATFORM=offscreen ctest --test-dir build-asan --output-on-failure --parallel "$jobs"
}

# A long document's PDF is painted in parts side by side (PageRenderer.cpp). Of the tests only
# navigation_readback documents a library long enough for that (bench125: over 200 pages, two
# parts on two processors), through quillmark-doc, so the tree builds that program and its
# engine and runs that test alone. Built with -g, so that a report names the file and line.
thread_sanitizer() {
  if [ "$jobs" -lt 2 ]; then
    echo "SKIPPED: one processor paints the PDF in one part, with no thread to check"
    return 0
  fi
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLMARK_SANITIZE_THREAD=ON >/dev/null
  # The front end by its path: Ninja's "quillmark-doc" is the engine, whose file has that name too.
  cmake --build build-tsan --parallel "$jobs" --target quillmark-doc-engine cli/quillmark-doc
  local options="suppressions=$root/tools/tsan.supp history_size=4 second_deadlock_stack=1"
  QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="$options" \
    ctest --test-dir build-tsan --output-on-failure --no-tests=error -R '^navigation_readback$'
}

# fuzz_target NAME CORPUS-FILE...: runs build-fuzz/fuzz/NAME on a fresh copy of the files, so
# the inputs it adds stay in the build tree.
fuzz_target() {
  local name=$1 corpus=build-fuzz/corpus/$1
  shift
  rm -rf "$corpus" && mkdir -p "$corpus" && cp "$@" "$corpus/"
  (cd build-fuzz && "fuzz/$name" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 "corpus/$name")
}

fuzzing() {
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUILLMARK_FUZZ=ON >/dev/null
  cmake --build build-fuzz --parallel "$jobs"
  fuzz_target typelib_fuzz tests/fixtures/typelib/*.tlb tests/fixtures/sltg/*.tlb tests/fixtures/sltg/*.dll tests/fixtures/pe/*.dll data/typelib/*.tlb
  fuzz_target rtf_fuzz tests/fixtures/coversheet/*.rtf
}

# Our own translation units and headers only, not Qt's generated code or Qt's headers. The
# compile database is g++'s, so clang is told to pass over the warning options it does not know.
tidy() {
  local ours="^$root/(app|platform|cli|linklabel|errortrace|tests|tools|bench)/"
  # qpdf 11's JSON.hh keeps a vector of its own incomplete class, which clang with libstdc++ 12
  # refuses to compile: the one file that includes qpdf is left to g++'s warnings.
  local files="^$root/(?!platform/surface/src/PdfNavigation\.cpp$)(app|platform|cli|linklabel|errortrace|tests|tools|bench)/"
  run-clang-tidy -p build -j "$jobs" -quiet -header-filter="$ours" \
      -extra-arg=-Wno-unknown-warning-option "$files" >build/clang-tidy.log 2>&1 ||
    { grep -E 'warning:|error:' build/clang-tidy.log | sort -u; echo "clang-tidy found the above"; return 1; }
}

# Every C++ file we keep, as .clang-format lays it out.
format() {
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
}

step "format" format
step "sanitizer build and suites" sanitizer_suites
step "thread sanitizer build and the PDF painted in parts" thread_sanitizer
step "fuzz targets, ${fuzz_seconds} s each" fuzzing
step "clang-tidy" tidy
