#ifndef ZELVANE_APP_ASKYESNO_H
#define ZELVANE_APP_ASKYESNO_H

#include <QMessageBox>
#include <QPushButton>
#include <QString>

// A question with the buttons "是" and "否", "是" the default; true for "是".
inline bool askYesNoBox(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("否"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

#endif
