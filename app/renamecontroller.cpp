#include "app/renamecontroller.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include "app/filelistrows.h"
#include "app/rulelistrows.h"
#include "engine/chain/hrulemgr.h"
#include "engine/chain/hsettingsplace.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"

namespace {

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString seconds(const QElapsedTimer &clock)
{
    return QString::number(clock.elapsed() / 1000.0, 'f', 2);
}

QString localTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A question with the buttons "是" and "否", "是" the default; true for "是".
// What an execution renames, as the confirmation names it.
QString targetWords(HRenameTarget target)
{
    switch (target) {
    case HRenameTarget::Dirs:
        return QStringLiteral("目录");
    case HRenameTarget::Both:
        return QStringLiteral("文件和目录");
    default:
        return QStringLiteral("文件");
    }
}

bool askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("否"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

} // namespace

RenameController::RenameController(QWidget *window, FileListRows *files, RuleListRows *rules)
    : QObject(window), m_window(window), m_files(files), m_rules(rules)
{
    HRuleMgr::createInstance(0);
}

RenameController::~RenameController()
{
    HRuleMgr::destroyInstance();
}

HRuleMgr *RenameController::engine() const
{
    return HRuleMgr::createInstance(0);
}

HRenamePath RenameController::loadConfig()
{
    HRuleMgr *mgr = engine();
    QList<HBaseRule *> loaded;
    {
        HLend lend(*mgr, QList<HBaseRule *>());
        mgr->loadConfig(HSettingsPlace::configFile());
        loaded = mgr->ruleChain;
    }
    for (HBaseRule *rule : std::as_const(loaded))
        m_rules->append(rule);
    updateUndo();
    return mgr->renamePath;
}

void RenameController::saveConfig(const HRenamePath &settings)
{
    HRuleMgr *mgr = engine();
    mgr->renamePath = settings;
    mgr->renamePath.normalizeTopPath();
    HLend lend(*mgr, m_rules->rules());
    mgr->saveConfig(HSettingsPlace::configFile(true));
}

void RenameController::search(const HRenamePath &settings)
{
    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    HRuleMgr *mgr = engine();
    mgr->renamePath = settings;
    mgr->renamePath.normalizeTopPath();
    m_files->clear();
    forgetExecutedRows();
    m_moves.clear();
    // An empty field is no directory yet: nothing to say.
    const QString &top = mgr->renamePath.topPath;
    const QString why = top.isEmpty() ? QString() : HRun::topProblem(top);
    if (!why.isEmpty()) {
        m_files->fill(HRecords(), QString());
        emit problem(why);
        return;
    }
    HRecords found = HRun::search(*mgr);
    const qsizetype total = qsizetype(found.size());
    const int shown = m_files->fill(std::move(found), settings.filterText);
    emit status(QStringLiteral("查找：找到 %1 项，显示 %2 项（%3 秒）")
                    .arg(total)
                    .arg(shown)
                    .arg(seconds(clock)));
}

void RenameController::filter(const QString &text)
{
    m_files->applyNameFilter(text);
}

void RenameController::preview()
{
    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    // The order the rules numbered the rows in must not change before execution.
    m_files->keepRowOrder();
    settleRecords();
    const HRenamePlan plan =
        HRun::preview(*engine(), m_rules->rules(), m_files->records(), m_files->visibleRows());
    // Rows the execution would refuse say so now, with the reason; so do rows
    // a rule left as they were for want of something (a photo without its time).
    const int count = m_files->count();
    for (int i = 0; i < count; ++i) {
        const HOutcome shown = plan.shownInPreview(i);
        m_files->setOutcome(i, shown, shown == HOutcome::Preview ? QString() : plan.reason(i));
    }
    m_files->announceShownRows();
    const HRenamePlan::Counts c = plan.counts();
    emit status(QStringLiteral("预览：%1 项将改名，%2 项不需改名，%3 项名称冲突或无效（%4 秒）")
                    .arg(c.rename)
                    .arg(c.unchanged)
                    .arg(c.refused)
                    .arg(seconds(clock)));
}

void RenameController::execute()
{
    // The box names the counts of the plan that is then executed: nothing can
    // change the rules or the rows while it is up.
    HRenamePlan plan = [this] {
        WaitCursor wait;
        settleRecords();
        return HRun::preview(*engine(), m_rules->rules(), m_files->records(),
                             m_files->visibleRows());
    }();
    const HRenamePlan::Counts planned = plan.counts();
    if (!askYesNo(
            m_window, QStringLiteral("确认"),
            QStringLiteral("你确认要对%1进行改名吗？\n改名后可以用“撤销改名”恢复原来的名字。\n"
                           "将改名 %2 项，%3 项不需改名；%4 项名称冲突或无效，不会改名。")
                .arg(targetWords(engine()->renamePath.target()))
                .arg(planned.rename)
                .arg(planned.unchanged)
                .arg(planned.refused)))
        return;

    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    m_files->keepRowOrder();
    int counts[int(HOutcome::UndoFailed) + 1] = {};
    HExecuted executed;
    std::vector<qsizetype> renamed;
    plan.execute(
        [this, &counts, &renamed](qsizetype row, HOutcome outcome, const QString &why) {
            ++counts[int(outcome)];
            m_files->setOutcome(int(row), outcome, why);
            if (outcome == HOutcome::Renamed)
                renamed.push_back(row);
        },
        &executed);
    // The rows go on showing old and new names; the next step starts from the new.
    m_moves.executed(executed.journal, m_files->records(), renamed, executed.rows);
    m_files->announceShownRows();
    if (!executed.journal.isEmpty()) {
        m_lastJournal = executed.journal;
        m_journalRows.assign(executed.rows.begin(), executed.rows.end());
    }
    updateUndo();
    emit status(
        QStringLiteral("执行：%1 %2 项，%3 %4 项，%5 %6 项，%7 项名称冲突或无效未改名（%8 秒）")
            .arg(statusText(HOutcome::Renamed))
            .arg(counts[int(HOutcome::Renamed)])
            .arg(statusText(HOutcome::Unchanged))
            .arg(counts[int(HOutcome::Unchanged)])
            .arg(statusText(HOutcome::Failed))
            .arg(counts[int(HOutcome::Failed)])
            .arg(counts[int(HOutcome::Conflict)] + counts[int(HOutcome::Invalid)])
            .arg(seconds(clock)));
}

void RenameController::forgetExecutedRows()
{
    m_journalRows.clear();
}

void RenameController::settleRecords()
{
    const QList<HRenameInfo *> records = m_files->records();
    if (m_moves.settle(records))
        m_files->recordsMoved();
}

void RenameController::updateUndo()
{
    emit undoAvailable(!HJournal::latestUndoable().isEmpty());
}

void RenameController::undoLatest()
{
    const QString path = HJournal::latestUndoable();
    HJournal journal;
    QString error;
    if (path.isEmpty() || !journal.load(path, &error)) {
        emit status(QStringLiteral("撤销：%1")
                        .arg(path.isEmpty() ? QStringLiteral("没有可撤销的改名") : error));
        updateUndo();
        return;
    }
    if (!askYesNo(
            m_window, QStringLiteral("确认"),
            QStringLiteral("你确认要撤销改名吗？\n将把 %1 在 %2 中改名的 %3 项恢复为原来的名字。")
                .arg(localTime(journal.time()), QFile::decodeName(journal.top()))
                .arg(journal.steps().size())))
        return;
    undoJournal(path);
}

void RenameController::undoJournal(const QString &path)
{
    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    HJournal journal;
    QString error;
    HUndo::Counts counts;
    bool held = journal.load(path, &error);
    if (held) {
        const bool ourRows =
            path == m_lastJournal && m_journalRows.size() == size_t(journal.steps().size());
        settleRecords();
        std::vector<qsizetype> undone;
        held = HUndo::undo(
            journal,
            [&](qsizetype s, HOutcome outcome, const QString &why) {
                if (ourRows)
                    m_files->setOutcome(m_journalRows[size_t(s)], outcome, why);
                if (outcome == HOutcome::Undone)
                    undone.push_back(s);
            },
            &counts, &error);
        // The records go back with their entries, whatever rows show them now.
        if (m_moves.undone(path, undone, m_files->records()))
            m_files->recordsMoved();
        m_files->announceShownRows();
    }
    if (!held) {
        emit status(QStringLiteral("撤销：%1").arg(error));
    } else {
        emit status(QStringLiteral("撤销：%1 %2 项，%3 %4 项%5（%6 秒）")
                        .arg(statusText(HOutcome::Undone))
                        .arg(counts.undone)
                        .arg(statusText(HOutcome::UndoFailed))
                        .arg(counts.failed)
                        .arg(error.isEmpty() ? QString() : QStringLiteral("；") + error)
                        .arg(seconds(clock)));
    }
    updateUndo();
}

void RenameController::offerUndoOfUnfinished()
{
    const QStringList unfinished = HJournal::unfinished();
    for (const QString &path : unfinished) {
        HJournal journal;
        QString error;
        if (!journal.load(path, &error))
            continue;
        const bool undo =
            askYesNo(m_window, QStringLiteral("改名未完成"),
                     QStringLiteral(
                         "%1 在 %2 中的改名没有完成（%3 项中已改名 %4 项），程序可能中途退出了。\n"
                         "要撤销这次改名，恢复原来的名字吗？选“否”则保留它的日志。")
                         .arg(localTime(journal.time()), QFile::decodeName(journal.top()))
                         .arg(journal.steps().size())
                         .arg(HUndo::movedCount(journal)));
        if (undo) {
            undoJournal(path);
        } else if (!journal.markKept(&error)) {
            emit status(error);
        }
    }
    updateUndo();
}
