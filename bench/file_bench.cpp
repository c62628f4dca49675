// What reading and writing files costs the user: refusing a huge file that is no type library
// (its signature is read, not the file), and replacing an export atomically (temporary, fsync,
// rename) against writing it in place. Run: build/bench/file_bench

#include "qm/AtomicFile.h"
#include "qm/typelib/LibraryFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path scratchFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "quillmark-bench-XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    return folder;
}

// A zero-filled file just under the reader's 1 GiB limit; sparse, so it costs no disk.
void RefuseLargeFileWithoutSignature(benchmark::State &state) {
    const fs::path file = scratchFolder() / "zero.tlb";
    { std::ofstream(file, std::ios::binary); }
    fs::resize_file(file, (1ULL << 30) - 1);
    for (auto _ : state) benchmark::DoNotOptimize(qm::typelib::readLibraryFile({file.string(), 1}).hasValue());
    fs::remove(file);
}

void ReplaceExportAtomically(benchmark::State &state) {
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    const fs::path file = scratchFolder() / "export.html";
    for (auto _ : state) benchmark::DoNotOptimize(qm::writeFileAtomically(file, bytes).hasValue());
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void WriteExportInPlace(benchmark::State &state) {
    const std::string bytes(static_cast<std::size_t>(state.range(0)), 'x');
    const fs::path file = scratchFolder() / "export.html";
    for (auto _ : state) std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(RefuseLargeFileWithoutSignature)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplaceExportAtomically)->Arg(64 << 10)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteExportInPlace)->Arg(64 << 10)->Arg(2 << 20)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(scratchFolder(), ec);
    return 0;
}
