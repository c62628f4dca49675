#include "engine/ExportTarget.h"

#include "catalogue/ComponentTree.h"
#include "engine/clsPrint.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"


#include "qm/AtomicFile.h"
#include "qm/surface/ExportSettings.h"
#include "qm/surface/HtmlWriter.h"
#include "qm/typelib/LibraryFile.h"

#include <filesystem>
#include <system_error>

namespace qm::engine {

namespace fs = std::filesystem;

namespace {

fs::path resolved(const fs::path &path) {
    std::error_code ec;
    // weakly_canonical follows links in the part of the path that exists and tidies the rest, so
    // an output that is not there yet can still be compared.
    fs::path result = fs::weakly_canonical(fs::absolute(path, ec), ec);
    return ec ? fs::absolute(path, ec) : result;
}

bool sameFile(const fs::path &a, const fs::path &b) {
    std::error_code ec;
    // equivalent reports an error when a file is missing; the error lands in ec and the comparison
    // of resolved paths decides.
    if (fs::equivalent(a, b, ec)) return true; // hard and symbolic links alike
    return resolved(a) == resolved(b);
}

// Whether `input` is one of the page files "doc1.html", "doc2.html"... of a paged export.
bool isPageFileOf(const fs::path &input, const fs::path &output) {
    const fs::path in = resolved(input);
    const fs::path out = resolved(output);
    return in.parent_path() == out.parent_path() &&
           surface::isPagedHtmlPageName(QString::fromStdString(out.filename().string()),
                                        QString::fromStdString(in.filename().string()));
}

// A site's folder: its root page is checked as a file would be, in the folder when it exists,
// else the folder's own name in the folder that would hold it.
std::optional<std::string> siteTargetProblem(const std::string &output, const std::vector<std::string> &inputs) {
    std::error_code ec;
    const fs::file_status status = fs::status(output, ec);
    if (fs::exists(status) && !fs::is_directory(status))
        return "cannot write " + output + ": it is a file; a site is written into a folder";
    const fs::path root = fs::path(output) / "index.html";
    for (const std::string &input : inputs)
        if (sameFile(typelib::splitResourceSuffix(input).file, root))
            return "cannot write " + output + ": it would overwrite " + input + ", an input of this run";
    AtomicFile probe(fs::is_directory(status) ? root : fs::path(output));
    if (!probe.open()) return "cannot write " + output + ": " + probe.error();
    return std::nullopt;
}

} // namespace

std::optional<std::string> exportTargetProblem(const std::string &output, std::int32_t format,
                                               const std::vector<std::string> &inputs) {
    if (format == surface::ExportHtmlSite) return siteTargetProblem(output, inputs);
    const bool pagedHtml = output::isPagedHtml(format);
    std::error_code ec;
    const fs::file_status status = fs::status(output, ec);
    if (fs::is_directory(status)) return "cannot write " + output + ": it is a folder; -o names the file to write";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return "cannot write " + output + ": it is not a regular file";
    for (const std::string &input : inputs) {
        const fs::path file = typelib::splitResourceSuffix(input).file;
        // A paged export writes its first page under the name given, then the numbered pages.
        if (sameFile(file, output) || (pagedHtml && isPageFileOf(file, output)))
            return "cannot write " + output + ": it would overwrite " + input + ", an input of this run";
    }
    // Whether the file can be replaced at all, before a long run finds out at its end.
    const std::string first =
        pagedHtml ? surface::pagedHtmlFileName(QString::fromStdString(output), 1).toStdString() : output;
    AtomicFile probe(first);
    if (!probe.open()) return "cannot write " + first + ": " + probe.error();
    return std::nullopt;
}

std::vector<std::string> runInputs(clsPrint &engine, const ui::ComponentNodes &nodes,
                                   const std::vector<std::string> &fileBox) {
    std::vector<std::string> inputs;
    nodes.forEach([&](ui::ComponentNode &node) {
        if (!node.checked) return;
        std::string file, version, guid;
        engine.GetNodeDetails(node, file, version, guid);
        if (!file.empty()) inputs.push_back(file);
    });
    inputs.insert(inputs.end(), fileBox.begin(), fileBox.end());
    // A blank option (stored as one space) names no cover sheet.
    const std::string &coverSheet = options::Options().CoverSheetFileName;
    if (coverSheet.find_first_not_of(' ') != std::string::npos) inputs.push_back(coverSheet);
    // The earlier build a chapter of changes reads.
    const std::string &earlier = options::Options().EarlierBuildFileName;
    if (earlier.find_first_not_of(' ') != std::string::npos) inputs.push_back(earlier);
    return inputs;
}

} // namespace qm::engine
