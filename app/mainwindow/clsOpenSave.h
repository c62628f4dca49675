#pragma once
// The file dialog class: the properties of the system's open and save dialogs, shown through
// Qt's own file dialog. Filter is kept in the dialog's form (NUL-separated, ending with two
// NULs) and read back in its bar-separated form.

#include <cstdint>
#include <string>

class QWidget;

namespace qm::ui {

// Option bits of the open and save dialogs that the Qt dialog can honour; the others pass
// through untouched.
namespace openflag {
constexpr std::int32_t ReadOnly = 0x1;
constexpr std::int32_t OverwritePrompt = 0x2;
constexpr std::int32_t HideReadOnly = 0x4;
constexpr std::int32_t ExtensionDifferent = 0x400;
constexpr std::int32_t PathMustExist = 0x800;
constexpr std::int32_t FileMustExist = 0x1000;
} // namespace openflag

// Raised by ShowOpen and ShowSave for a cancelled dialog while CancelError is set.
constexpr std::int32_t DialogCancelled = 32755;
// Raised when the chosen path does not fit MaxFileSize characters.
constexpr std::int32_t FileNameBufferTooSmall = 12291;

class clsOpenSave {
public:
    bool CancelError = false;
    std::string DefaultExt;
    std::string DialogTitle;
    std::string Filename;
    std::string FileTitle;
    std::int32_t FileExt = 0; // 0-based position of the extension in Filename; 0 without one
    std::int32_t FilterIndex = 1;
    std::int32_t Flags = 0;
    std::string InitDir = "C:\\";
    std::int32_t MaxFileSize = 260;
    QWidget *hWnd = nullptr;

    clsOpenSave() { setFilter("All Files (*.*)|*.*"); }

    // "description|pattern|description|pattern...", patterns separated by ";".
    void setFilter(const std::string &barForm);
    std::string filter() const;
    // The stored NUL-separated form.
    const std::string &storedFilter() const { return filter_; }

    void ShowOpen();
    void ShowSave();

private:
    void show(bool save);
    std::string filter_;
};

} // namespace qm::ui
