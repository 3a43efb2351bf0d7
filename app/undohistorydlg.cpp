/*
 * Shows the journal summaries as rows and hands back the path of the one accepted. Each row
 * carries its index into m_summaries as user data, or -1 for a row that only shows an error, and
 * both the button's state and the final choice go through that index. The summaries are read once,
 * in the constructor, so the list does not change while the dialog is open.
 */
#include "app/undohistorydlg.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

UndoHistoryDlg::UndoHistoryDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("undoHistoryDlg"));
    setWindowTitle(QStringLiteral("撤销历史"));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("journalList"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("时间"), QStringLiteral("状态"),
                             QStringLiteral("项数"), QStringLiteral("目录")});
    m_list->header()->setStretchLastSection(true);
    auto *buttons = new QDialogButtonBox(this);
    m_undo = buttons->addButton(QStringLiteral("撤销"), QDialogButtonBox::AcceptRole);
    m_undo->setObjectName(QStringLiteral("undoChosen"));
    m_undo->setToolTip(QStringLiteral("把所选这次改名的条目恢复为原来的名字"));
    QPushButton *close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("closeHistory"));
    connect(m_undo, &QPushButton::clicked, this, &UndoHistoryDlg::choose);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(720, 360);
    fill();
    // Only a journal that can be undone can be chosen.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        const int at = item ? item->data(0, Qt::UserRole).toInt() : -1;
        const HJournalSummary *summary = at >= 0 ? &m_summaries.at(at) : nullptr;
        // Undoability is asked anew each time the current row changes, not remembered from the
        // filling.
        m_undo->setEnabled(summary && summary->read && HJournal::undoable(summary->path));
    });
    // Set before the first row is made current, whose signal then decides; with an empty list no
    // signal comes and the button stays off.
    m_undo->setEnabled(false);
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
}

void UndoHistoryDlg::fill()
{
    QString error;
    // The error takes the state column of a single row, whose -1 keeps the button disabled.
    if (!HJournalSummary::list(&m_summaries, &error)) {
        auto *item = new QTreeWidgetItem(m_list, {QString(), error});
        item->setData(0, Qt::UserRole, -1);
        return;
    }
    // The latest first: the one an undo would usually want.
    for (qsizetype i = m_summaries.size() - 1; i >= 0; --i) {
        const HJournalSummary &s = m_summaries.at(i);
        // An unreadable journal fills two cells, leaving the count and directory columns empty.
        const QStringList cells =
            s.read ? QStringList{s.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                                 s.stateText(), s.countText(), s.top}
                   : QStringList{QString(), QStringLiteral("无法读取：%1").arg(s.error)};
        auto *item = new QTreeWidgetItem(m_list, cells);
        // The index differs from the row number because the order is reversed: of three summaries,
        // the top row holds 2 and the bottom one 0.
        item->setData(0, Qt::UserRole, int(i));
        item->setToolTip(3, s.top);
    }
    for (int column = 0; column < 3; ++column)
        m_list->resizeColumnToContents(column);
}

void UndoHistoryDlg::choose()
{
    QTreeWidgetItem *item = m_list->currentItem();
    const int at = item ? item->data(0, Qt::UserRole).toInt() : -1;
    // Index 0 is a valid journal, so only negative values are turned away.
    if (at < 0)
        return;
    m_chosen = m_summaries.at(at).path;
    accept();
}
