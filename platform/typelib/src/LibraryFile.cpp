#include "qm/typelib/LibraryFile.h"

#include "qm/typelib/ByteReader.h"
#include "qm/typelib/MsftReader.h"
#include "qm/typelib/PeResources.h"
#include "qm/typelib/SltgReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm::typelib {

namespace {
// Type libraries run to a few megabytes; a larger file is refused before it is read into memory.
constexpr std::uintmax_t MaxFileSize = 1ULL << 30;
// Enough of the start of a file for its signature and, when it has none, for the reader to say
// what it found instead.
constexpr std::uintmax_t SignatureProbe = 4096;

// "MSFT" and "SLTG" libraries, and PE files that may hold one ("MZ").
bool hasLibrarySignature(std::span<const std::uint8_t> head) {
    const auto startsWith = [&](std::string_view magic) {
        return head.size() >= magic.size() &&
               std::equal(magic.begin(), magic.end(), head.begin(),
                          [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
    };
    return startsWith("MSFT") || startsWith("SLTG") || startsWith("MZ");
}

// Fills `into` from the descriptor's position; why not, when it cannot ("" when it could).
std::string readAll(int fd, std::span<std::uint8_t> into) {
    while (!into.empty()) {
        const ssize_t got = ::read(fd, into.data(), into.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::string("the file could not be read: ") + std::strerror(errno);
        if (got == 0) return "the file became shorter while it was read";
        into = into.subspan(static_cast<std::size_t>(got));
    }
    return {};
}
} // namespace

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
    if (isSltgLibrary(image)) return readSltgLibrary(image);
    return readMsftLibrary(image);
}
} // namespace

Expected<Library> readLibraryBytes(std::span<const std::uint8_t> bytes, std::uint32_t resource) {
    ByteReader file(bytes, "");
    if (!pe::looksLikePe(file)) {
        if (resource != 1)
            return Error{"the file holds one type library, not a resource number " + std::to_string(resource)};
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
    // One descriptor for every check and read, so that what was checked is what is read; opened
    // without waiting, so that a named pipe is refused rather than waited on.
    const int fd = ::open(path.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Error{errno == ENOENT ? "the file does not exist" : std::strerror(errno)};
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return Error{std::strerror(errno)};
    if (!S_ISREG(info.st_mode)) return Error{"not a regular file"};
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > MaxFileSize)
        return Error{"the file is too large for a type library (" + std::to_string(size) + " bytes)"};

    // The signature first: a file that is no library and no PE file is refused from its first
    // bytes, however large it is. Only the header is read for it.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uintmax_t>(size, SignatureProbe)));
    if (std::string problem = readAll(fd, bytes); !problem.empty()) return Error{problem};
    if (!hasLibrarySignature(bytes)) return readLibraryBytes(bytes, path.resource);
    const std::size_t head = bytes.size();
    bytes.resize(static_cast<std::size_t>(size));
    if (std::string problem = readAll(fd, std::span(bytes).subspan(head)); !problem.empty()) return Error{problem};
    return readLibraryBytes(bytes, path.resource);
}

} // namespace qm::typelib
