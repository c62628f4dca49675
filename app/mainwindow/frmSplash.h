#pragma once
// The splash window: the product banner, a notice and the maker's addresses, shown for a few
// seconds while the main window starts.

#include <QWidget>

class QLabel;

namespace qm::ui {

class frmSplash : public QWidget {
public:
    static constexpr int FormWidth = 3510, FormHeight = 4485; // twips
    static constexpr const char *Notice =
        "Quillmark writes a reference of the COM type libraries and ActiveX controls on this "
        "computer: their enumerations, records and classes, with every member as a declaration.";

    // Loading shows the window centred on the screen, above the others.
    explicit frmSplash(QWidget *parent = nullptr);

    QLabel *lblNotice() const { return lblNotice_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    QLabel *lblNotice_ = nullptr;
};

} // namespace qm::ui
