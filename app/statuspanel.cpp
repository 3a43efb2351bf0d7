#include "app/statuspanel.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

StatusPanel::StatusPanel(QStatusBar *bar) : QObject(bar), m_bar(bar)
{
    m_summary = new QLabel(bar);
    m_summary->setObjectName(QStringLiteral("statusSummary"));
    // A long summary is cut at the window's edge, not widening the window;
    // the tooltip holds it whole.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addPermanentWidget(m_summary, 1);
    m_warnings = new QLabel(bar);
    m_warnings->setObjectName(QStringLiteral("statusWarnings"));
    m_warnings->hide();
    bar->addPermanentWidget(m_warnings);
    m_progress = new QProgressBar(bar);
    m_progress->setObjectName(QStringLiteral("taskProgress"));
    m_progress->setTextVisible(true);
    // The longest text it shows on one line.
    m_progress->setMinimumWidth(
        m_progress->fontMetrics().horizontalAdvance(QStringLiteral("撤销 1000000 / 1000000")) + 40);
    m_progress->setMaximumWidth(qMax(320, m_progress->minimumWidth()));
    m_progress->hide();
    bar->addPermanentWidget(m_progress);
    m_cancel = new QPushButton(QStringLiteral("取消"), bar);
    m_cancel->setObjectName(QStringLiteral("cancelTask"));
    m_cancel->setToolTip(QStringLiteral("停止正在进行的步骤（Esc）"));
    m_cancel->hide();
    bar->addPermanentWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &StatusPanel::cancelClicked);
}

void StatusPanel::showStatus(const QString &text, bool problem)
{
    QPalette palette = m_bar->palette();
    if (problem) {
        // Red that stays readable on a light window and on a dark one.
        const bool dark = palette.color(QPalette::Window).lightness() < 128;
        palette.setColor(QPalette::WindowText,
                         dark ? QColor(0xff, 0x80, 0x80) : QColor(0xb0, 0, 0));
    }
    m_summary->setPalette(palette);
    m_summary->setText(text);
    m_summary->setToolTip(text);
}

void StatusPanel::clear()
{
    m_summary->clear();
}

void StatusPanel::showWarnings(const QStringList &lines)
{
    m_warnings->setVisible(!lines.isEmpty());
    m_warnings->setText(QStringLiteral("⚠ %1").arg(lines.size()));
    m_warnings->setToolTip(lines.join(QLatin1Char('\n')));
}

void StatusPanel::showProgress(bool visible, const QString &text, qsizetype done, qsizetype total)
{
    m_progress->setVisible(visible);
    m_cancel->setVisible(visible);
    if (!visible)
        return;
    // No total yet (a search): the bar only says that something goes on.
    const int scale = total > 0 ? 1000 : 0;
    m_progress->setRange(0, scale);
    m_progress->setValue(total > 0 ? int(qMin(done, total) * 1000 / total) : 0);
    m_progress->setFormat(text);
    m_progress->setToolTip(text);
}
