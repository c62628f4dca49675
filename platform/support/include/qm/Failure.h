#pragma once
// The error that an operation raises to its caller, as the error record holds it: a signed 32-bit
// number, a description and the source that raised it. Procedures catch it in their one error
// handler; code below the procedures only throws it.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qm {

class Failure : public std::runtime_error {
public:
    Failure(std::int32_t number, const std::string &description, std::string source = {})
        : std::runtime_error(description), number_(number), source_(std::move(source)) {}

    std::int32_t number() const { return number_; }
    std::string description() const { return what(); }
    const std::string &source() const { return source_; }

private:
    std::int32_t number_;
    std::string source_;
};

// Error numbers of the type information service, the values that automation itself uses.
namespace failure {
constexpr std::int32_t CantLoadLibrary = static_cast<std::int32_t>(0x80029C4AU);      // TYPE_E_CANTLOADLIBRARY
constexpr std::int32_t ElementNotFound = static_cast<std::int32_t>(0x8002802BU);      // TYPE_E_ELEMENTNOTFOUND
constexpr std::int32_t LibraryNotRegistered = static_cast<std::int32_t>(0x8002801DU); // TYPE_E_LIBNOTREGISTERED
constexpr std::int32_t WrongTypeKind = static_cast<std::int32_t>(0x8002802AU);        // TYPE_E_WRONGTYPEKIND
constexpr std::int32_t BadIndex = static_cast<std::int32_t>(0x8002000BU);             // DISP_E_BADINDEX
} // namespace failure

} // namespace qm
