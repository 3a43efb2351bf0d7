#ifndef ZELVANE_APP_ABOUTMEDLG_H
#define ZELVANE_APP_ABOUTMEDLG_H

#include <QDialog>

namespace Ui {
class AboutMeDlg;
}

// Name, version, home page and notes; shows nothing of the program's state.
class AboutMeDlg : public QDialog
{
    Q_OBJECT

public:
    explicit AboutMeDlg(QWidget *parent = nullptr);
    ~AboutMeDlg() override;

private:
    Ui::AboutMeDlg *ui;
};

#endif
