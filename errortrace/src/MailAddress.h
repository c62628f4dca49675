#pragma once
// The "mailto:" address that "Send Email" hands to the desktop.
//
// The original replaced only blanks and line breaks, so a body holding "&", "#", "%" or "?" lost
// everything after that character in the mail program. Here the subject and the whole body are
// percent-encoded as a mailto address requires (RFC 6068): every byte of the UTF-8 text except
// letters, digits and "-._~" becomes %XX. A line break (CR LF, or a lone CR or LF, as a text box
// gives it back) becomes "%0A", as in the original.

#include <string>
#include <string_view>

namespace qm::morvida {

std::string encodeMailtoText(std::string_view text);

// "mailto:" + to + "?subject=" + subject + "&body=" + the greeting and the report body, encoded.
std::string mailAddress(std::string_view to, std::string_view subject, std::string_view body);

} // namespace qm::morvida
