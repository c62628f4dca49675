/*
 * Stores a file filter as NUL-separated text and runs Qt's file dialog from the object's fields.
 * setFilter and filter translate between the bar form and the stored form, which show splits into
 * description and pattern pairs. Results are written back only after acceptance and the length
 * check, so a cancelled dialog or an overlong path leaves the fields as they were. Cancelling
 * returns quietly unless CancelError asks for a Failure.
 */
#include "mainwindow/clsOpenSave.h"

#include "qm/Failure.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace qm::ui {

namespace {

// Empty parts are kept: "a;;b" gives three parts, and empty text gives one empty part.
std::vector<std::string> splitOn(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Description and patterns as a Qt name filter: the description's own "(...)" gives way to the
// patterns, blank-separated, which is what Qt matches on ("*.*" matches names without a dot too).
QString nameFilter(const std::string &description, const std::string &patterns) {
    QString text = QString::fromStdString(description).trimmed();
    // Only a bracket pair at the very end is removed: "Text (*.txt)" with patterns "*.txt;*.log"
    // becomes "Text (*.txt *.log)".
    text.remove(QRegularExpression(QStringLiteral("\\s*\\([^()]*\\)$")));
    QStringList list;
    for (const std::string &pattern : splitOn(patterns, ';')) {
        const QString one = QString::fromStdString(pattern).trimmed();
        if (one.isEmpty()) continue;
        list << (one == QLatin1String("*.*") ? QStringLiteral("*") : one);
    }
    return text + QStringLiteral(" (") + list.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

void clsOpenSave::setFilter(const std::string &barForm) {
    filter_ = barForm;
    for (char &c : filter_)
        if (c == '|') c = '\0';
    // Pads until the text ends in two NULs, the end mark that show searches for. "A|*.a" gains
    // two, "A|*.a||" none, and an empty filter becomes just the two.
    while (filter_.size() < 2 || filter_[filter_.size() - 1] != '\0' || filter_[filter_.size() - 2] != '\0')
        filter_.push_back('\0');
}

std::string clsOpenSave::filter() const {
    std::string text = filter_;
    for (char &c : text)
        if (c == '\0') c = '|';
    // Takes off at most the two closing bars, so "A|*.a||" reads back as "A|*.a".
    for (int i = 0; i < 2 && !text.empty() && text.back() == '|'; ++i) text.pop_back();
    return text;
}

void clsOpenSave::ShowOpen() { show(false); }
void clsOpenSave::ShowSave() { show(true); }

void clsOpenSave::show(bool save) {
    // The pairs of the stored filter, up to its double NUL.
    std::vector<std::string> parts = splitOn(filter_.substr(0, filter_.find(std::string(2, '\0'))), '\0');
    QStringList filters;
    // A description without patterns after it is ignored, and an empty filter yields no pairs. An
    // empty field in the middle forms a double NUL and so ends the list there.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) filters << nameFilter(parts[i], parts[i + 1]);

    QFileDialog dialog(hWnd, QString::fromStdString(DialogTitle));
    // Qt's own dialog on every desktop, so that patterns match without regard to case everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // An open dialog returns a file that is there; a save dialog any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt asks before overwriting by default, so the option is the inverse of the flag.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Flags & openflag::OverwritePrompt));
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1; with three filters, 0 or 5 falls back to the first.
        const qsizetype index = FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex - 1 : 0;
        dialog.selectNameFilter(filters[index]);
    }
    // Outer dots are dropped, so ".txt." becomes "txt"; the comparison at the end relies on this
    // bare form.
    QString extension = QString::fromStdString(DefaultExt);
    while (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
    while (extension.endsWith(QLatin1Char('.'))) extension.chop(1);
    dialog.setDefaultSuffix(extension);
    const QString folder = QString::fromStdString(InitDir);
    if (QFileInfo(folder).isDir()) dialog.setDirectory(folder);
    // Follows setDirectory so that a bare name is taken within that folder.
    if (!Filename.empty()) dialog.selectFile(QString::fromStdString(Filename));

    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        if (CancelError) throw Failure(DialogCancelled, "Cancel was selected.");
        return;
    }
    const QString chosen = QDir::toNativeSeparators(dialog.selectedFiles().constFirst());
    const std::string path = chosen.toStdString();
    // The length is in UTF-8 bytes, not characters. A limit of zero or less turns the check off.
    if (MaxFileSize > 0 && path.size() > static_cast<std::size_t>(MaxFileSize))
        throw Failure(FileNameBufferTooSmall, "The file name buffer is too small");

    Filename = path;
    const QFileInfo info(chosen);
    FileTitle = info.fileName().toStdString();
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // The offset just past the last dot, counted from 0: "/a/b.txt" gives 5. In "/a.d/b" the dot
    // belongs to a folder, so the result is 0.
    FileExt = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                  ? static_cast<std::int32_t>(dot + 1)
                  : 0;
    const qsizetype used = filters.indexOf(dialog.selectedNameFilter());
    // Back to counting from 1. If the dialog's filter is not in the list, the old index stays.
    if (used >= 0) FilterIndex = static_cast<std::int32_t>(used + 1);
    // Case is ignored, so "TXT" matches "txt". Without a default extension the flag is cleared.
    if (!extension.isEmpty() && info.suffix().compare(extension, Qt::CaseInsensitive) != 0)
        Flags |= openflag::ExtensionDifferent;
    else Flags &= ~openflag::ExtensionDifferent;
}

} // namespace qm::ui
