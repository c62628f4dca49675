#include "qm/typelib/LibraryFile.h"

#include "qm/typelib/ByteReader.h"
#include "qm/typelib/MsftReader.h"
#include "qm/typelib/PeResources.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace qm::typelib {

namespace {
// Type libraries run to a few megabytes; a larger file is refused before it is read into memory.
constexpr std::uintmax_t MaxFileSize = 1ULL << 30;
}

LibraryPath splitResourceSuffix(const std::string &path) {
    std::error_code ec;
    const auto slash = path.find_last_of('\\');
    if (slash == std::string::npos || slash + 1 == path.size() || std::filesystem::is_regular_file(path, ec))
        return {path, 1};
    const std::string digits = path.substr(slash + 1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) return {path, 1};
    return {path.substr(0, slash), static_cast<std::uint32_t>(std::stoul(digits))};
}

namespace {
Expected<Library> readLibraryImage(const ByteReader &image) {
    if (isSltgLibrary(image)) return Error{"SLTG-format type libraries are not supported"};
    return readMsftLibrary(image);
}
} // namespace

Expected<Library> readLibraryBytes(std::span<const std::uint8_t> bytes, std::uint32_t resource) {
    ByteReader file(bytes, "");
    if (!pe::looksLikePe(file)) {
        if (resource != 1) return Error{"the file holds one type library, not a resource number " + std::to_string(resource)};
        return readLibraryImage(file);
    }
    auto resources = pe::typeLibResources(file);
    if (!resources) return resources.error();
    auto selected = pe::selectTypeLib(*resources, resource);
    if (!selected) return selected.error();
    auto library = readLibraryImage(*selected);
    if (!library) return library.error().within("type library resource " + std::to_string(resource));
    return library;
}

Expected<Library> readLibraryFile(const LibraryPath &path) {
    std::error_code ec;
    if (!std::filesystem::exists(path.file, ec)) return Error{"the file does not exist"};
    if (!std::filesystem::is_regular_file(path.file, ec)) return Error{"not a regular file"};
    const auto size = std::filesystem::file_size(path.file, ec);
    if (ec) return Error{ec.message()};
    if (size > MaxFileSize) return Error{"the file is too large for a type library (" + std::to_string(size) + " bytes)"};

    std::ifstream in(path.file, std::ios::binary);
    if (!in) return Error{std::strerror(errno)};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(size)))
        return Error{"the file could not be read"};
    return readLibraryBytes(bytes, path.resource);
}

} // namespace qm::typelib
