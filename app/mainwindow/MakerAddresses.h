#pragma once
// The maker's addresses on the splash window and the about box: the one place to change them.

namespace qm::ui {

inline constexpr const char *MakerWebAddress = "https://ferrowick.example/quillmark";
inline constexpr const char *MakerMailAddress = "info@ferrowick.example";
inline constexpr const char *SupportMailAddress = "support@ferrowick.example";

} // namespace qm::ui
