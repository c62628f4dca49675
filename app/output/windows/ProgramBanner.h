#pragma once
// The program's banner at the top of the progress windows: its title on a coloured band.

#include <QWidget>

namespace qm::output {

class ProgramBanner : public QWidget {
public:
    explicit ProgramBanner(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace qm::output
