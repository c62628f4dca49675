#pragma once
// The folder of the data that Quillmark ships beside its programs: the standard OLE automation
// library (typelib/), the fontconfig aliases (fonts/) and the user manual (manual/). An
// installed program finds it relative to its own file, so that a copied or relocated prefix
// keeps working; nothing points into the source tree.

#include <filesystem>

namespace qm {

// The candidates, in the order they are tried.
struct DataFolderPlaces {
    std::filesystem::path overridden; // $QUILLMARK_DATA_DIR; empty when unset
    std::filesystem::path installed;  // beside the running program, as installed
    std::filesystem::path buildTree;  // the build tree's copy of the installed layout
};

// The override when given (even if it does not exist: the messages that follow then name it),
// else the first of `installed` and `buildTree` that is a folder, else `installed`.
std::filesystem::path chooseDataFolder(const DataFolderPlaces &places);

// The places of this process: the environment, the running program's folder.
DataFolderPlaces dataFolderPlaces();

// chooseDataFolder(dataFolderPlaces()), looked up afresh on each call (the environment may
// change in between).
std::filesystem::path dataFolder();

} // namespace qm
