#ifndef ZELVANE_APP_PRESETSDLG_H
#define ZELVANE_APP_PRESETSDLG_H

#include <QDialog>

class QListWidget;
class QPushButton;

// 管理规则集: the saved presets, to rename and delete.
class PresetsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit PresetsDlg(QWidget *parent = nullptr);

private:
    // The names as saved now; keeps `select` selected where it is one of them.
    void fill(const QString &select = QString());
    QString selectedName() const;
    void renameSelected();
    void deleteSelected();
    void updateButtons();

    QListWidget *m_list;
    QPushButton *m_rename;
    QPushButton *m_delete;
};

#endif
