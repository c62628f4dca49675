#pragma once
// The about box: banner, version, the maker's web and support addresses and an OK button.

#include <QDialog>

class QLabel;
class QPushButton;

namespace qm::ui {

class frmAbout : public QDialog {
public:
    static constexpr int FormWidth = 3735, FormHeight = 4695; // twips

    explicit frmAbout(QWidget *parent = nullptr);

    QLabel *lblProductVersion() const { return lblProductVersion_; }
    QPushButton *cmdOK() const { return cmdOK_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Form_Load();
    QLabel *lblProductVersion_ = nullptr;
    QPushButton *cmdOK_ = nullptr;
};

// "Version " + AppVersion + "." + the revision ("Version 1.3.42").
QString productVersionText();

} // namespace qm::ui
