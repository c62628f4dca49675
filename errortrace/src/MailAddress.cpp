/*
 * Composes the address from a fixed greeting and the report body. The recipient goes in unencoded,
 * so it must already be valid there.
 */
#include "MailAddress.h"

namespace qm::morvida {
namespace {

constexpr std::string_view Greeting =
    "Technical Support,\r\n\r\nI would like to submit the following error for your attention:\r\n\r\n";

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

std::string encodeMailtoText(std::string_view text) {
    constexpr char Digits[] = "0123456789ABCDEF";
    std::string out;
    // A byte becomes at most three characters, so the appends never reallocate.
    out.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            // Skips the LF of a pair, so CR LF gives one "%0A", not two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += "%0A";
        } else if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first: "&" is 0x26 and gives "%26".
            out += Digits[c >> 4];
            out += Digits[c & 0x0F];
        }
    }
    return out;
}

std::string mailAddress(std::string_view to, std::string_view subject, std::string_view body) {
    std::string text(Greeting);
    text += body;
    return "mailto:" + std::string(to) + "?subject=" + encodeMailtoText(subject) + "&body=" + encodeMailtoText(text);
}

} // namespace qm::morvida
