// Registering a type library for this user when the user's hive already holds 0 or 2,000
// registered libraries (written once as a hive file in a temporary folder): one registration is
// one locked read of the hive, one change and one save. Each round registers the same library
// from another file, so that every round really saves. The whole command, process start and
// library reading included: time build/cli/quillmark-doc register FILE over such a folder.

#include "Registration.h"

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
using qm::cli::TypeLibRegistration;

TypeLibRegistration library(unsigned number, std::int64_t round) {
    char guid[40];
    std::snprintf(guid, sizeof guid, "{%08X-0000-4000-8000-000000000000}", number);
    TypeLibRegistration registration;
    registration.guid = guid;
    registration.version = "1.0";
    registration.name = "Library number " + std::to_string(number);
    registration.platform = "win32";
    registration.file = "/usr/lib/typelibs/" + std::to_string(round % 2) + "/lib" + std::to_string(number) + ".tlb";
    registration.helpDir = "/usr/lib/typelibs";
    return registration;
}

// A registry folder whose user hive holds `count` registrations; removed at the end.
class RegisteredLibraries {
public:
    explicit RegisteredLibraries(unsigned count) {
        std::string pattern = (fs::temp_directory_path() / "quillmark-registration-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        qm::registry::RegistryLocation location;
        location.machineHive = folder_ / "HKEY_LOCAL_MACHINE.reg";
        location.userHive = folder_ / "HKEY_CURRENT_USER.reg";
        qm::registry::Registry::setInstance(std::make_unique<qm::registry::Registry>(location));
        qm::registry::Registry::instance().update(qm::registry::Root::CurrentUser, [count](qm::registry::Key &user) {
            for (unsigned n = 0; n < count; ++n) {
                const TypeLibRegistration registration = library(n + 1, 0);
                qm::registry::Key &version = user.create(registration.versionKey());
                version.setValue("", qm::registry::Value::string(registration.name));
                version.create("0\\win32").setValue("", qm::registry::Value::string(registration.file));
                version.create("FLAGS").setValue("", qm::registry::Value::string("0"));
                version.create("HELPDIR").setValue("", qm::registry::Value::string(registration.helpDir));
            }
            return count > 0;
        });
    }
    ~RegisteredLibraries() {
        qm::registry::Registry::setInstance(nullptr);
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    RegisteredLibraries(const RegisteredLibraries &) = delete;
    RegisteredLibraries &operator=(const RegisteredLibraries &) = delete;

private:
    fs::path folder_;
};

void BM_Register(benchmark::State &state) {
    const RegisteredLibraries registered(static_cast<unsigned>(state.range(0)));
    std::int64_t round = 0;
    for (auto _ : state)
        if (!qm::cli::writeRegistration(library(0, ++round))) state.SkipWithError("the registration was not saved");
}
BENCHMARK(BM_Register)->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
