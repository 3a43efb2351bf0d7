#include "app/aboutmedlg.h"
#include "ui_aboutmedlg.h"

#include "zelvaneversion.h"

AboutMeDlg::AboutMeDlg(QWidget *parent) : QDialog(parent), ui(new Ui::AboutMeDlg)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    ui->lb2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The version zelvane-cli --version and the package give.
    ui->lb2->setText(QStringLiteral("Zelvane批量文件改名 %1").arg(QStringLiteral(ZELVANE_VERSION)));
}

AboutMeDlg::~AboutMeDlg()
{
    delete ui;
}
