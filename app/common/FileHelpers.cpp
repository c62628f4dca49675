#include "common/FileHelpers.h"

#include "common/ProcedureTrace.h"

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>

namespace qm {

bool FileExists(const std::string &path) {
    std::error_code error;
    if (path.empty() || std::filesystem::is_directory(path, error)) return false;
    std::ifstream file(path, std::ios::binary);
    return file.is_open();
}

namespace {

void replaceAll(std::string &text, const std::string &pattern, const std::string &value) {
    std::string result;
    std::string::size_type from = 0;
    for (auto at = text.find(pattern); at != std::string::npos; at = text.find(pattern, from)) {
        result.append(text, from, at - from);
        result += value;
        from = at + pattern.size();
    }
    result.append(text, from, std::string::npos);
    text = std::move(result);
}

// Between two "%" of one line, with no blank: a name as the environment writes them.
bool isVariableName(const std::string &text, std::string::size_type from, std::string::size_type to) {
    for (auto at = from; at < to; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c <= ' ' || c == '=' || c == 0x7F) return false;
    }
    return true;
}

} // namespace

void ReplaceEnvironmentVariables(std::string &text) {
    ProcedureTrace trace("basCommonRoutines", "ReplaceEnvironmentVariables");
    runReported(trace, [&] {
        int rounds = 0;
        std::string::size_type from = 0;
        for (;;) {
            const auto first = text.find('%', from);
            if (first == std::string::npos) return;
            const auto second = text.find('%', first + 1);
            if (second == std::string::npos) return;
            if (second == first + 1) { // "%%": no name between them
                from = second + 1;
                continue;
            }
            // A "%" that opens no name on its own line (a percentage, a lone sign) stays as it
            // is, and the next "%" may open one itself.
            if (!isVariableName(text, first + 1, second)) {
                from = second;
                continue;
            }
            if (++rounds > MaxEnvironmentRounds || text.size() > MaxExpandedLength)
                throw Failure(28, "Environment variables refer to each other without end");
            const std::string name = text.substr(first + 1, second - first - 1);
            trace.Stage("Replace %" + name + "%");
            const char *value = std::getenv(name.c_str());
            replaceAll(text, "%" + name + "%", value ? value : "");
            from = 0;
        }
    });
}

} // namespace qm
