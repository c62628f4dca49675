/*
 * Answers a run request with the message for the first obstacle found, or with an empty string.
 * Content comes first, then either the export target or the printer, and the target is tested from
 * its folder down to the file.
 */
#include "output/RunChecks.h"

#include <QPrinterInfo>

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace qm::output {

namespace {

std::string whyExportCannotStart(const std::string &exportFile) {
    namespace fs = std::filesystem;
    // A bare file name has no parent path; made absolute, it gets the working directory as its
    // folder.
    const fs::path file = fs::absolute(fs::path(exportFile));
    const fs::path folder = file.parent_path();
    // Taking an error code keeps the queries from throwing; one that fails counts as false.
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored))
        return "The folder " + folder.string() + " does not exist, so the document cannot be exported to " +
               file.string() + ". Choose an existing folder.";
    // Creating a file in a folder needs both write and search permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "The folder " + folder.string() + " cannot be written to, so the document cannot be exported to " +
               file.string() + ". Choose a folder you may write to.";
    if (fs::is_directory(file, ignored))
        return "The export file " + file.string() + " is a folder. Choose a file name.";
    if (fs::exists(file, ignored) && access(file.c_str(), W_OK) != 0)
        return "The file " + file.string() + " cannot be overwritten. Choose another file name.";
    return {};
}

} // namespace

std::string whyRunCannotStart(const RunRequest &request) {
    if (!request.somethingToDocument) return NothingToDocumentMessage;
    if (!request.exportFile.empty()) return whyExportCannotStart(request.exportFile);
    if (!request.preview && !request.printerInstalled) return NoPrinterMessage;
    return {};
}

bool anyPrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

} // namespace qm::output
