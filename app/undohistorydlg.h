#ifndef ZELVANE_APP_UNDOHISTORYDLG_H
#define ZELVANE_APP_UNDOHISTORYDLG_H

#include <QDialog>
#include <QList>
#include <QString>

#include "engine/journal/hjournalsummary.h"

class QPushButton;
class QTreeWidget;

// 撤销历史: the journals as `zelvane-cli --journals` lists them (time, state,
// count, top directory), latest first; 撤销 takes back the one chosen.
class UndoHistoryDlg : public QDialog
{
    Q_OBJECT

public:
    explicit UndoHistoryDlg(QWidget *parent = nullptr);

    // The journal chosen to undo, once the dialog was accepted.
    QString chosen() const { return m_chosen; }

private:
    void fill();
    void choose();

    QTreeWidget *m_list;
    QPushButton *m_undo;
    QList<HJournalSummary> m_summaries;
    QString m_chosen;
};

#endif
