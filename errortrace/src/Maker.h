#pragma once
// The maker's addresses, shown on the error report dialog: the one place to change them.

namespace qm::morvida {

inline constexpr const char *SupportMailAddress = "support@ferrowick.example";
inline constexpr const char *WebSiteAddress = "https://ferrowick.example/quillmark";

} // namespace qm::morvida
