// The catalogue over a large registry: 20,000 class identifiers (one in ten a control) and 2,000
// type libraries with one or two versions each, written once as a hive file in a temporary
// folder. GetControls opens one key per class identifier; GetTypeLibraries three per version.
// Peak memory: /usr/bin/time -v build/bench/catalogue_bench

#include "catalogue/Catalogue.h"

#include "qm/registry/RegFiles.h"
#include "qm/registry/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using qm::registry::Key;
using qm::registry::Value;

// Twice as many classes as GetControls needs to list would be too few here: most of the 20,000 are
// no control, so the cost of passing over them is measured along with the cost of the 2,000 hits.
constexpr int ClassCount = 20'000;
constexpr int LibraryCount = 2'000;

// The kind fills the second group and the number the first, so a class and a library of equal
// number still get different identifiers: guid(2, 31) gives
// {0000001F-0002-4000-8000-000000000000}. The text is 38 characters long and fits the buffer with
// its terminator.
std::string guid(unsigned kind, unsigned number) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-4000-8000-000000000000}", number, kind);
    return text;
}

// Built before the first benchmark runs and removed when the program ends.
class LargeRegistry {
public:
    LargeRegistry() {
        std::string pattern = (fs::temp_directory_path() / "quillmark-catalogue-bench-XXXXXX").string();
        // mkdtemp writes the final name over the six X in place, so it needs the string's own
        // buffer. Without a folder there is nothing to measure, hence the abort.
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;

        Key hive;
        Key &classes = hive.create("Software\\Classes\\CLSID");
        for (unsigned n = 0; n < ClassCount; ++n) {
            Key &entry = classes.create(guid(1, n));
            entry.setValue("", Value::string("Class number " + std::to_string(n)));
            entry.create("InprocServer32")
                .setValue("", Value::string("/usr/lib/components/class" + std::to_string(n) + ".so"));
            // Number 0 counts too, so 20,000 classes give 2,000 with a Control key.
            if (n % 10 == 0) {
                entry.create("Control");
                entry.create("Version").setValue("", Value::string("1.0"));
            }
        }
        Key &libraries = hive.create("Software\\Classes\\TypeLib");
        for (unsigned n = 0; n < LibraryCount; ++n) {
            Key &library = libraries.create(guid(2, n));
            // Even numbers get version 1.0 alone, odd ones 1.0 and 2.0: 1,000 + 2 * 1,000 = 3,000
            // version keys.
            for (unsigned version = 1; version <= 1 + n % 2; ++version) {
                Key &versionKey = library.create(std::to_string(version) + ".0");
                versionKey.setValue("", Value::string("Library number " + std::to_string(n)));
                versionKey.create("0\\win32")
                    .setValue("", Value::string("/usr/lib/typelibs/lib" + std::to_string(n) + ".tlb"));
                versionKey.create("FLAGS").setValue("", Value::string("0"));
                versionKey.create("HELPDIR").setValue("", Value::string("/usr/lib/typelibs"));
            }
        }
        const auto bytes = qm::registry::writeExportFile(hive, "HKEY_CURRENT_USER");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a Registry is given its path.
        std::ofstream(folder_ / "HKEY_CURRENT_USER.reg", std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

        qm::registry::RegistryLocation location;
        // Nothing writes this file: all the entries are in the user's hive.
        location.machineHive = folder_ / "HKEY_LOCAL_MACHINE.reg";
        location.userHive = folder_ / "HKEY_CURRENT_USER.reg";
        qm::registry::Registry::setInstance(std::make_unique<qm::registry::Registry>(location));
    }
    ~LargeRegistry() {
        // With an error code remove_all reports a failure there and does not throw it out of the
        // destructor.
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // A copy would remove the same folder a second time.
    LargeRegistry(const LargeRegistry &) = delete;
    LargeRegistry &operator=(const LargeRegistry &) = delete;

private:
    fs::path folder_;
};

// The static is built by whichever benchmark calls first and then shared, also when the library
// calls a benchmark function again with more iterations. The calls stand before the timed loops,
// so building is not measured.
void useLargeRegistry() { static LargeRegistry registry; }

void BM_GetControls(benchmark::State &state) {
    useLargeRegistry();
    for (auto _ : state) {
        const qm::ui::TextTable table = qm::ui::GetControls();
        benchmark::DoNotOptimize(table.LastRow());
    }
    // The loop's own table is gone by now, so the count is read from ControlList.
    state.counters["rows"] = static_cast<double>(qm::ui::ControlList.LastRow());
}
BENCHMARK(BM_GetControls)->Unit(benchmark::kMillisecond);

void BM_GetTypeLibraries(benchmark::State &state) {
    useLargeRegistry();
    // Kept outside the loop because each round's table is destroyed with the round, within the
    // measured time.
    std::size_t rows = 0;
    for (auto _ : state) {
        const qm::ui::TextTable table = qm::ui::GetTypeLibraries();
        rows = table.LastRow();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_GetTypeLibraries)->Unit(benchmark::kMillisecond);

} // namespace
