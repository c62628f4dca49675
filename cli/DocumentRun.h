#pragma once
// quillmark-doc document: a whole document run without a screen, over named files and
// registered libraries, with the saved options, exported in one of the five formats.

#include "qm/Expected.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qm::cli {

struct RegisteredSelection {
    std::string guid;                   // "{...}", compared without regard to case
    std::optional<std::string> version; // "1.0"; none: every registered version
};

struct DocumentRequest {
    std::vector<std::string> files;
    std::vector<RegisteredSelection> registered;
    std::int32_t exportFormat = 0; // the export format number of the surface
    std::string output;
    std::string since; // an earlier build to write the changes since; "" for none
};

// The request, or what is wrong with the arguments (after "document").
Expected<DocumentRequest> parseDocumentArguments(const std::vector<std::string> &args);

// The export format number for a --format name; none for a name not known.
std::optional<std::int32_t> exportFormatNamed(const std::string &name);

// Runs the document and returns the exit status: 0 written, 2 when an input cannot be read or
// the output not written (with a message naming it on standard error).
int runDocument(const DocumentRequest &request, int argc, char **argv);

} // namespace qm::cli
