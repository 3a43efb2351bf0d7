/*
 * Lists the saved presets in a modal dialog and renames or deletes the selected one through
 * HPresets at once, so closing the dialog has nothing left to apply. Both actions take their
 * target from selectedName and ask before a preset is replaced or removed. After a successful
 * rename, and after a confirmed deletion whether it worked or not, fill reads the names anew, so
 * the list follows what is stored.
 */
#include "app/presetsdlg.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/askyesno.h"
#include "engine/chain/hpresets.h"

PresetsDlg::PresetsDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PresetsDlg"));
    setWindowTitle(QStringLiteral("管理规则集"));
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    setModal(true);
    setFont(QFont(QStringLiteral("微软雅黑"), 10));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("presetList"));
    m_rename = new QPushButton(QStringLiteral("改名…"), this);
    m_rename->setObjectName(QStringLiteral("renamePreset"));
    m_delete = new QPushButton(QStringLiteral("删除"), this);
    m_delete->setObjectName(QStringLiteral("deletePreset"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closePresets"));

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_rename);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QHBoxLayout(this);
    // The stretch gives the list the width the dialog gains; the buttons keep theirs.
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(420, 300);

    connect(m_rename, &QPushButton::clicked, this, &PresetsDlg::renameSelected);
    connect(m_delete, &QPushButton::clicked, this, &PresetsDlg::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::currentRowChanged, this, &PresetsDlg::updateButtons);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &PresetsDlg::renameSelected);
    // Must come last: it fills the list and, through updateButtons, touches both buttons.
    fill();
}

void PresetsDlg::fill(const QString &select)
{
    m_list->clear();
    m_list->addItems(HPresets::names());
    // The match needs the text just as names() gives it, which is why a rename passes storedName.
    // In a list A, B, C, selecting "C" gives row 2, an unknown name row 0; an empty list gives -1,
    // no current row.
    const QList<QListWidgetItem *> found = m_list->findItems(select, Qt::MatchExactly);
    m_list->setCurrentRow(found.isEmpty() ? (m_list->count() > 0 ? 0 : -1)
                                          : m_list->row(found.first()));
    // Called directly because currentRowChanged stays silent when the row does not change, as when
    // an empty list stays at -1.
    updateButtons();
}

QString PresetsDlg::selectedName() const
{
    const QListWidgetItem *item = m_list->currentItem();
    // An empty name stands for no selection; both actions stop on it.
    return item ? item->text() : QString();
}

void PresetsDlg::updateButtons()
{
    const bool any = m_list->currentItem() != nullptr;
    m_rename->setEnabled(any);
    m_delete->setEnabled(any);
}

void PresetsDlg::renameSelected()
{
    const QString from = selectedName();
    if (from.isEmpty())
        return;
    // The first question offers the old name, each later one the text typed last.
    QString to = from;
    for (;;) {
        bool ok = false;
        to = QInputDialog::getText(this, QStringLiteral("规则集改名"), QStringLiteral("新名称："),
                                   QLineEdit::Normal, to, &ok)
                 .trimmed();
        if (!ok)
            return;
        QString error = HPresets::nameProblem(to);
        if (error.isEmpty()) {
            // A new name that leads to the preset's own file is not a clash, so it raises no
            // question about replacing.
            const bool taken =
                HPresets::exists(to) && HPresets::fileOf(to) != HPresets::fileOf(from);
            // Declining asks for another name, unlike askName in PresetMenu, which gives up.
            if (taken && !askYesNoBox(this, QStringLiteral("确认"),
                                      QStringLiteral("已有名为“%1”的规则集，要覆盖它吗？")
                                          .arg(HPresets::storedName(to))))
                continue;
            // Here taken can be true only after the user agreed to replace the other preset.
            const HDone renamed = HPresets::rename(from, to, taken);
            if (renamed) {
                fill(HPresets::storedName(to));
                return;
            }
            // A failed rename joins the refused names: the box below shows the reason, then the
            // loop asks again.
            error = renamed.why;
        }
        QMessageBox::warning(this, QStringLiteral("规则集"), error);
    }
}

void PresetsDlg::deleteSelected()
{
    const QString name = selectedName();
    if (name.isEmpty() || !askYesNoBox(this, QStringLiteral("确认"),
                                       QStringLiteral("你确认要删除规则集“%1”吗？").arg(name)))
        return;
    if (const HDone removed = HPresets::remove(name); !removed)
        QMessageBox::warning(this, QStringLiteral("规则集"), removed.why);
    // Noted before fill, which moves the selection.
    const int row = m_list->currentRow();
    fill();
    // Selects the row that moved up into the gap, or the new last one. Deleting row 2 of 3 leaves
    // 2 rows, so min(2, 1) selects row 1; deleting the only row gives min(0, -1), no selection.
    m_list->setCurrentRow(qMin(row, m_list->count() - 1));
}
