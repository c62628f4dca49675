/*
 * Looks for reasons why a run would fail before it begins. Each check returns a message for the
 * user, or an empty text when nothing stands in the way, and the first problem found is the one
 * reported.
 */
#include "output/RunChecks.h"

#include "qm/typelib/LibraryFile.h"

#include <QPrinterInfo>

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace qm::output {

namespace {

// The box may name a type library resource of a file ("x.dll\\2"): the file is what must exist.
std::string whyFileBoxCannotBeRead(const std::string &fileBox) {
    namespace fs = std::filesystem;
    const fs::path file(typelib::splitResourceSuffix(fileBox).file);
    std::error_code ignored;
    // Tested before existence, because a folder exists too and would pass the next check. The
    // error_code overloads answer false where the others would throw.
    if (fs::is_directory(file, ignored))
        return "The File Name box names the folder " + file.string() + ". Name a component file, or clear the box.";
    if (!fs::exists(file, ignored))
        return "The file " + file.string() + " named in the File Name box does not exist. Choose an existing file, " +
               "or clear the box.";
    return {};
}

} // namespace

std::string whyExportCannotStart(const std::string &exportFile) {
    namespace fs = std::filesystem;
    // Made absolute so that a bare name has a folder to check: "a.txt" run from /work gives /work,
    // where parent_path of the bare name would be empty.
    const fs::path file = fs::absolute(fs::path(exportFile));
    const fs::path folder = file.parent_path();
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored))
        return "The folder " + folder.string() + " does not exist, so the document cannot be exported to " +
               file.string() + ". Choose an existing folder.";
    // Creating a file in a folder takes both write and search permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return "The folder " + folder.string() + " cannot be written to, so the document cannot be exported to " +
               file.string() + ". Choose a folder you may write to.";
    if (fs::is_directory(file, ignored))
        return "The export file " + file.string() + " is a folder. Choose a file name.";
    // A missing file is fine, since the export would create it; only an existing one must be
    // writable.
    if (fs::exists(file, ignored) && access(file.c_str(), W_OK) != 0)
        return "The file " + file.string() + " cannot be overwritten. Choose another file name.";
    return {};
}

std::string whyRunCannotStart(const RunRequest &request) {
    if (!request.somethingToDocument) return NothingToDocumentMessage;
    if (!request.fileBox.empty())
        if (std::string problem = whyFileBoxCannotBeRead(request.fileBox); !problem.empty()) return problem;
    // Returns whatever the export check says, so an export never gets to the printer check and
    // needs no printer. A preview needs none either.
    if (!request.exportFile.empty()) return whyExportCannotStart(request.exportFile);
    if (!request.preview && !request.printerInstalled) return NoPrinterMessage;
    return {};
}

bool anyPrinterInstalled() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

} // namespace qm::output
