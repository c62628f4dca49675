/*
 * Finds the data folder in two steps: one gathers the candidate places from the environment, the
 * running executable and the build, the other picks among them by looking only at the file system.
 */
#include "qm/DataFolder.h"

#include <cstdlib>
#include <system_error>

#ifndef QM_DATA_FROM_PROGRAM
#error "QM_DATA_FROM_PROGRAM must give the installed data folder relative to the programs' folder"
#endif
#ifndef QM_BUILD_DATA_DIR
#error "QM_BUILD_DATA_DIR must name the build tree's data folder"
#endif

namespace qm {

namespace fs = std::filesystem;

fs::path chooseDataFolder(const DataFolderPlaces &places) {
    // An override is taken unchecked, even if no such folder exists.
    if (!places.overridden.empty()) return places.overridden;
    std::error_code error;
    for (const fs::path &candidate : {places.installed, places.buildTree})
        if (!candidate.empty() && fs::is_directory(candidate, error)) return candidate;
    // With neither folder present the installed path is still returned, empty if the executable's
    // link could not be read.
    return places.installed;
}

DataFolderPlaces dataFolderPlaces() {
    DataFolderPlaces places;
    if (const char *value = std::getenv("QUILLMARK_DATA_DIR"); value && *value) places.overridden = value;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) places.installed = (program.parent_path() / QM_DATA_FROM_PROGRAM).lexically_normal();
    places.buildTree = QM_BUILD_DATA_DIR;
    return places;
}

fs::path dataFolder() { return chooseDataFolder(dataFolderPlaces()); }

} // namespace qm
