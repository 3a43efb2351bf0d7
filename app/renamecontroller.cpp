#include "app/renamecontroller.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <optional>
#include <tuple>

#include "app/askyesno.h"
#include "app/filelistmodel.h"
#include "app/freeelsewhere.h"
#include "app/recordcopies.h"
#include "app/rulelistrows.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulemgr.h"
#include "engine/chain/hsettingsplace.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"

namespace {

QString seconds(const QElapsedTimer &clock)
{
    return QString::number(clock.elapsed() / 1000.0, 'f', 2);
}

QString localTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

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

// What a step did to each row (or journal step), gathered on the step's
// thread and shown once it ended.
using Outcomes = std::vector<std::tuple<qsizetype, HOutcome, QString>>;

// A progress bar and its cancel button appear only for a step that lasts.
constexpr int kProgressDelayMs = 300;


} // namespace

// A preview on copies of the rows' records and of the rules, so that the user
// may edit both while it runs; the execution carries out its plan, which
// refers to these copies.
struct RenameController::PreviewJob
{
    explicit PreviewJob(RecordCopies taken) : copies(std::move(taken)) {}

    quint64 generation = 0;
    RecordCopies copies;
    // Where the last execution put the entries: the copies settle there first.
    HPathMoves<QByteArray> pending;
    QList<bool> visible;
    std::vector<std::unique_ptr<HBaseRule>> rules;
    std::vector<HBaseRule *> originals; // the rule list's, clone for clone
    std::optional<HRenamePlan> plan;
    bool executed = false;
    Outcomes outcomes;
    HExecuted journal;
    HRecordMoves::Execution moved;
};

RenameController::RenameController(QWidget *window, FileListModel *files, RuleListRows *rules)
    : QObject(window), m_window(window), m_files(files), m_rules(rules)
{
    HRuleMgr::createInstance(0);
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, &RenameController::showProgress);
    // Edits come in bursts (typing in a rule's dialog, dragging rows): one
    // preview once they pause.
    m_liveTimer.setSingleShot(true);
    m_liveTimer.setInterval(150);
    connect(&m_liveTimer, &QTimer::timeout, this, [this] {
        if (isLocked())
            m_previewDue = true; // once the step ends
        else
            previewByItself();
    });
}

RenameController::~RenameController()
{
    if (m_thread) {
        m_task.control->cancel();
        m_thread->wait();
        delete m_thread;
    }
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
    m_live = mgr->renamePath.livePreview;
    m_filterText = mgr->renamePath.filterText;
    updateUndo();
    return mgr->renamePath;
}

void RenameController::saveConfig(const HRenamePath &settings)
{
    HRuleMgr *mgr = engine();
    mgr->renamePath = settings;
    mgr->renamePath.normalizeTopPath();
    mgr->renamePath.livePreview = m_live;
    HLend lend(*mgr, m_rules->rules());
    mgr->saveConfig(HSettingsPlace::configFile(true));
}

QString RenameController::runningStep() const
{
    return m_thread ? taskStepText(m_task.step) : QString();
}

void RenameController::start(HTaskStep step, bool locks, std::function<void()> work,
                             std::function<void(bool cancelled)> finished)
{
    Q_ASSERT(!m_thread);
    auto control = std::make_shared<HTask>();
    m_task = Task{locks, step, control, std::move(finished)};
    m_thread = QThread::create([control, work = std::move(work)] {
        HTask::Scope current(*control);
        work();
    });
    connect(m_thread, &QThread::finished, this, &RenameController::taskEnded);
    m_taskClock.start();
    m_progressTimer.start();
    m_files->holdRanking(true);
    emit busyChanged(true, locks);
    m_thread->start();
}

void RenameController::taskEnded()
{
    // A thread that stopAndWait already ended still sends its signal.
    if (!m_thread || !m_thread->isFinished())
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_progressTimer.stop();
    emit progress(false, QString(), 0, 0);
    Task task = std::move(m_task);
    m_task = Task();
    emit busyChanged(false, false);
    task.finished(task.control->isCancelled());
    if (!m_thread && m_previewDue) {
        m_previewDue = false;
        previewByItself();
    }
    m_files->holdRanking(m_thread != nullptr);
}

void RenameController::previewByItself()
{
    if (m_files->count() == 0)
        return;
    if (!m_rules->rules().isEmpty()) {
        startPreview(false);
        return;
    }
    // Without rules there is nothing to preview: the rows show what was
    // found, and the status bar keeps what the search said.
    stopAndWait();
    const QList<HRenameInfo *> rows = m_files->records();
    for (int i = 0; i < rows.size(); ++i) {
        if (HRenameInfo *row = rows.at(i)) {
            row->setNewPath(row->oldPath());
            row->setNewName(row->oldName());
            row->setNote(QString());
        }
        m_files->setOutcome(i, HOutcome::Original, QString());
    }
    m_files->recordsMoved();
    m_files->announceChanged();
    dropLastPreview(true);
}

void RenameController::dropLastPreview(bool keepCopies)
{
    const bool alone = m_lastPreview && m_lastPreview.use_count() == 1;
    if (alone && keepCopies && !m_lastPreview->executed && !m_spareCopies) {
        m_spareCopies = std::make_shared<RecordCopies>(std::move(m_lastPreview->copies));
        freeElsewhere(std::move(m_lastPreview->plan));
    } else if (alone) {
        // The plan refers to the copies: both go together.
        freeElsewhere(std::make_pair(std::move(m_lastPreview->plan),
                                     std::move(m_lastPreview->copies.records)));
    }
    m_lastPreview.reset();
    if (!keepCopies && m_spareCopies)
        freeElsewhere(std::move(m_spareCopies));
}

RecordCopies RenameController::copiesForPreview(const QList<HRenameInfo *> &rows)
{
    // Copying 100,000 records takes the window's thread 15-95 ms, before each
    // preview. Copies made before stand for the rows as long as no entry moved
    // since: every step that moves one drops them, and the chain starts again
    // from the old names.
    dropLastPreview(true);
    std::shared_ptr<RecordCopies> kept = std::exchange(m_spareCopies, nullptr);
    if (kept && m_moves.pending().isEmpty() && kept->followRows(rows))
        return std::move(*kept);
    if (kept)
        freeElsewhere(std::move(kept));
    return RecordCopies(rows);
}

void RenameController::showProgress()
{
    if (!m_thread || m_taskClock.elapsed() < kProgressDelayMs)
        return;
    const HTask &task = *m_task.control;
    emit progress(true, task.progressText(), task.done(), task.total());
}

void RenameController::cancelTask()
{
    if (m_thread)
        m_task.control->cancel();
}

void RenameController::stopAndWait()
{
    if (!m_thread)
        return;
    m_task.control->cancel();
    m_thread->wait();
    taskEnded();
}

void RenameController::changed()
{
    ++m_generation;
    // What runs now shows a state that is gone.
    if (m_thread && m_task.step == HTaskStep::Preview)
        m_task.control->cancel();
    if (m_live)
        m_liveTimer.start();
}

void RenameController::setLivePreview(bool on)
{
    m_live = on;
    if (on && (!m_lastPreview || m_lastPreview->generation != m_generation))
        m_liveTimer.start();
}

bool RenameController::takeSearchSettings(const HRenamePath &settings)
{
    if (isLocked())
        return false;
    // A preview of the rows about to go is of no use.
    stopAndWait();
    m_filterText = settings.filterText;
    HRuleMgr *mgr = engine();
    mgr->renamePath = settings;
    mgr->renamePath.normalizeTopPath();
    return true;
}

void RenameController::search(const HRenamePath &settings)
{
    if (!takeSearchSettings(settings))
        return;
    const HRenamePath wanted = engine()->renamePath;
    // An empty field is no directory yet: nothing to say.
    const QString &top = wanted.topPath;
    const QString why = top.isEmpty() ? QString() : HRun::topProblem(top);
    if (top.isEmpty() || !why.isEmpty()) {
        replaceRows(FileListModel::Rows());
        ++m_generation;
        if (!why.isEmpty())
            emit problem(why);
        else
            emit status(QStringLiteral("查找：找到 0 项，显示 0 项（0.00 秒）"));
        return;
    }
    auto found = std::make_shared<FileListModel::Rows>();
    auto searched = std::make_shared<HRenamePath>(); // the top as the search spelled it
    auto unreached = std::make_shared<QStringList>();
    auto spare = std::make_shared<RecordCopies>();
    start(
        HTaskStep::Search, true,
        [wanted, found, searched, unreached, spare] {
            HRuleMgr searcher;
            searcher.renamePath = wanted;
            HRecords records = HRun::search(searcher);
            *searched = searcher.renamePath;
            *unreached = searcher.unreadable;
            readFacts(records);
            copyForPreview(records, *spare);
            if (!HTask::stopRequested())
                *found = FileListModel::makeRows(std::move(records));
        },
        [this, found, searched, unreached, spare](bool cancelled) {
            // A search cut short would list some of the entries only.
            if (cancelled) {
                emit status(QStringLiteral("查找：已取消，列表未变"));
                return;
            }
            engine()->renamePath = *searched;
            const qsizetype total = qsizetype(found->size());
            const int shown = replaceRows(std::move(*found), spare);
            // Entries the search could not reach are missing from the list: say so.
            emit status(QStringLiteral("查找：找到 %1 项，显示 %2 项%3（%4 秒）")
                            .arg(total)
                            .arg(shown)
                            .arg(unreached->isEmpty()
                                     ? QString()
                                     : QStringLiteral("；%1 个目录无法读取，其中的条目未列出：%2")
                                           .arg(unreached->size())
                                           .arg(unreached->first()))
                            .arg(seconds(m_taskClock)));
            emit rowsChanged();
            changed();
        });
}

void RenameController::readFacts(const HRecords &records)
{
    // The list shows sizes and times and sorts by them: one call per entry
    // here rather than 100,000 on the window's thread at the first sort.
    HTask::begin(HTaskStep::Search, qsizetype(records.size()));
    qsizetype done = 0;
    for (const auto &record : records) {
        if (++done % 1024 == 0) {
            HTask::advance(1024);
            if (HTask::stopRequested())
                return;
        }
        if (record)
            record->facts();
    }
}

void RenameController::copyForPreview(const HRecords &found, RecordCopies &copies)
{
    // Here the records are still this thread's alone; the preview that
    // follows the new rows (by itself, or the user's) takes them.
    if (!HTask::stopRequested())
        copies = RecordCopies(HRun::pointers(found));
}

int RenameController::replaceRows(FileListModel::Rows rows, std::shared_ptr<RecordCopies> copies)
{
    forgetExecutedRows();
    m_moves.clear();
    dropLastPreview();
    const int shown = m_files->replace(std::move(rows), m_filterText);
    if (copies && !copies->sources.empty())
        m_spareCopies = std::move(copies);
    emit rowsReplaced();
    return shown;
}

void RenameController::filter(const QString &text)
{
    m_filterText = text;
    if (isLocked())
        return; // the search or execution shows it once it ends
    const int shown = m_files->applyNameFilter(text);
    // The search's count of shown rows is stale now.
    if (const int rows = m_files->count())
        emit status(QStringLiteral("名称过滤：显示 %1 项，共 %2 项").arg(shown).arg(rows));
    changed();
}

void RenameController::preview()
{
    if (isLocked())
        return;
    stopAndWait();
    startPreview(false);
}

void RenameController::startPreview(bool thenExecute)
{
    stopAndWait();
    m_liveTimer.stop();
    auto job = std::make_shared<PreviewJob>(copiesForPreview(m_files->records()));
    job->generation = m_generation;
    job->pending = m_moves.pending();
    job->visible = m_files->visibleRows();
    for (HBaseRule *rule : m_rules->rules()) {
        if (HBaseRule *copy = rule ? rule->clone() : nullptr) {
            job->rules.emplace_back(copy);
            job->originals.push_back(rule);
        }
    }
    start(
        HTaskStep::Preview, false,
        [job] {
            RecordCopies &copies = job->copies;
            HRecordMoves::settle(job->pending, copies.pointers, &copies.changed);
            HRuleMgr mgr;
            QList<HBaseRule *> rules;
            for (const auto &rule : job->rules)
                rules.append(rule.get());
            job->plan.emplace(HRun::preview(mgr, rules, copies.pointers, job->visible));
        },
        [this, job, thenExecute](bool cancelled) {
            // A newer change has its own preview coming.
            if (cancelled || job->generation != m_generation)
                return;
            showPreview(*job, m_taskClock.elapsed() / 1000.0);
            m_lastPreview = job;
            if (thenExecute)
                confirmAndExecute(job);
        });
}

void RenameController::showPreview(PreviewJob &job, double secs)
{
    const HRenamePlan &plan = *job.plan;
    // The rows' entries where the last execution put them, as the copies were settled.
    if (!job.copies.changed.empty())
        job.copies.giveBack(m_files->records(), false);
    if (!job.pending.isEmpty())
        m_moves.dropPending();
    // Rows the execution would refuse say so now, with the reason; so do rows
    // a rule left as they were for want of something (a photo without its time).
    m_files->showResults(job.copies.pointers, [&plan](qsizetype row) {
        const HOutcome shown = plan.shownInPreview(row);
        return FileListModel::Shown{shown,
                                   shown == HOutcome::Preview ? QString() : plan.reason(row)};
    });
    m_files->announceChanged();
    // The result stands for the rules as they are (same generation).
    for (size_t r = 0; r < job.rules.size(); ++r)
        job.originals[r]->takeRunResults(*job.rules[r]);
    const HRenamePlan::Counts c = plan.counts();
    emit status(QStringLiteral("预览：%1 项将改名，%2 项不需改名，%3 项名称冲突或无效（%4 秒）")
                    .arg(c.rename)
                    .arg(c.unchanged)
                    .arg(c.refused)
                    .arg(QString::number(secs, 'f', 2)));
    emit rowsChanged();
}

void RenameController::execute()
{
    if (isLocked())
        return;
    const bool current = m_lastPreview && m_lastPreview->generation == m_generation &&
                         !m_lastPreview->executed && !m_thread;
    if (current)
        confirmAndExecute(m_lastPreview);
    else
        startPreview(true);
}

void RenameController::confirmAndExecute(std::shared_ptr<PreviewJob> job)
{
    // The box names the counts of the plan that is then executed: the rows
    // show that very plan.
    const HRenamePlan::Counts planned = job->plan->counts();
    if (!askYesNoBox(
            m_window, QStringLiteral("确认"),
            QStringLiteral("你确认要对%1进行改名吗？\n改名后可以用“撤销改名”恢复原来的名字。\n"
                           "将改名 %2 项，%3 项不需改名；%4 项名称冲突或无效，不会改名。")
                .arg(targetWords(engine()->renamePath.target()))
                .arg(planned.rename)
                .arg(planned.unchanged)
                .arg(planned.refused)))
        return;
    stopAndWait();
    if (job->generation != m_generation || job->executed)
        return;
    job->executed = true;
    start(
        HTaskStep::Execute, true,
        [job] {
            job->plan->execute(
                [&job](qsizetype row, HOutcome outcome, const QString &why) {
                    job->outcomes.emplace_back(row, outcome, why);
                },
                &job->journal);
            // Where the records' entries went, worked out here on the copies.
            std::vector<qsizetype> renamed;
            for (const auto &[row, outcome, why] : job->outcomes) {
                if (outcome == HOutcome::Renamed)
                    renamed.push_back(row);
            }
            job->moved =
                HRecordMoves::prepareExecuted(job->copies.pointers, renamed, job->journal.rows);
        },
        [this, job](bool) { showExecution(*job, m_taskClock.elapsed() / 1000.0); });
}

void RenameController::showExecution(PreviewJob &job, double secs)
{
    int counts[kOutcomeCount] = {};
    for (const auto &[row, outcome, why] : job.outcomes) {
        ++counts[int(outcome)];
        m_files->setOutcome(int(row), outcome, why);
    }
    const HExecuted &executed = job.journal;
    // The rows go on showing old and new names; the next step starts from the new.
    m_moves.executed(executed.journal, std::move(job.moved));
    m_files->announceChanged();
    if (!executed.journal.isEmpty()) {
        m_lastJournal = executed.journal;
        m_journalRows.assign(executed.rows.begin(), executed.rows.end());
    }
    // The rows show what happened until the user changes something.
    dropLastPreview();
    ++m_generation;
    updateUndo();
    const int cancelled = counts[int(HOutcome::Cancelled)];
    // Nothing tried for another run on the tree, or a journal that stopped taking marks.
    const QString why = !executed.busy.isEmpty() ? executed.busy : executed.journalError;
    emit status(
        QStringLiteral("执行：%1 %2 项，%3 %4 项，%5 %6 项，%7 项名称冲突或无效未改名%8（%9 秒）")
            .arg(statusText(HOutcome::Renamed))
            .arg(counts[int(HOutcome::Renamed)])
            .arg(statusText(HOutcome::Unchanged))
            .arg(counts[int(HOutcome::Unchanged)])
            .arg(statusText(HOutcome::Failed))
            .arg(counts[int(HOutcome::Failed)])
            .arg(counts[int(HOutcome::Conflict)] + counts[int(HOutcome::Invalid)])
            .arg(cancelled > 0 ? QStringLiteral("，%1 %2 项（已停止）")
                                     .arg(statusText(HOutcome::Cancelled))
                                     .arg(cancelled)
                               : QString())
            .arg(QString::number(secs, 'f', 2)) +
        (why.isEmpty() ? QString() : QStringLiteral("；") + why));
    emit rowsChanged();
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
    if (isLocked())
        return;
    const QString path = HJournal::latestUndoable();
    if (path.isEmpty()) {
        emit status(QStringLiteral("撤销：没有可撤销的改名"));
        updateUndo();
        return;
    }
    stopAndWait();
    // The confirmation names what the journal holds; a journal of 100,000
    // steps is read on the step's thread, not this one.
    auto journal = std::make_shared<HJournal>();
    auto error = std::make_shared<QString>();
    auto held = std::make_shared<bool>(false);
    start(
        HTaskStep::Undo, true,
        [journal, error, held, path] { *held = journal->load(path, error.get()); },
        [this, journal, error, held, path](bool cancelled) mutable {
            if (cancelled)
                return;
            if (!*held) {
                emit status(QStringLiteral("撤销：%1").arg(*error));
                updateUndo();
                return;
            }
            if (!askYesNoBox(
                    m_window, QStringLiteral("确认"),
                    QStringLiteral(
                        "你确认要撤销改名吗？\n将把 %1 在 %2 中改名的 %3 项恢复为原来的名字。")
                        .arg(localTime(journal->time()), QFile::decodeName(journal->top()))
                        .arg(journal->steps().size())))
                return;
            undoJournals({path}, std::move(journal));
        });
}

void RenameController::undoJournals(QStringList paths, std::shared_ptr<HJournal> loaded)
{
    if (paths.isEmpty()) {
        updateUndo();
        return;
    }
    stopAndWait();
    const QString path = paths.takeFirst();
    struct UndoJob
    {
        explicit UndoJob(const QList<HRenameInfo *> &rows) : copies(rows) {}
        RecordCopies copies;
        HRecordMoves moves;
        std::shared_ptr<HJournal> journal;
        bool held = false;
        QString error;
        HUndo::Counts counts;
        qsizetype steps = 0;
        Outcomes outcomes;
    };
    // The records settle and follow their entries back on copies, on the
    // step's thread; the rows take the copies that changed once it ended.
    auto job = std::make_shared<UndoJob>(m_files->records());
    job->moves = std::exchange(m_moves, HRecordMoves());
    const bool isLoaded = loaded != nullptr;
    job->journal = isLoaded ? std::move(loaded) : std::make_shared<HJournal>();
    start(
        HTaskStep::Undo, true,
        [job, path, isLoaded] {
            RecordCopies &copies = job->copies;
            job->moves.settle(copies.pointers, &copies.changed);
            HJournal &journal = *job->journal;
            job->held = isLoaded || journal.load(path, &job->error);
            if (!job->held)
                return;
            job->steps = qsizetype(journal.steps().size());
            job->held = HUndo::undo(
                journal,
                [&job](qsizetype s, HOutcome outcome, const QString &why) {
                    job->outcomes.emplace_back(s, outcome, why);
                },
                &job->counts, &job->error);
            std::vector<qsizetype> undone;
            for (const auto &[s, outcome, why] : job->outcomes) {
                if (outcome == HOutcome::Undone)
                    undone.push_back(s);
            }
            // The records go back with their entries, whatever rows show them now.
            job->moves.undone(path, undone, copies.pointers, &copies.changed);
            // A journal of 100,000 steps takes a while to free, too.
            job->journal.reset();
        },
        [this, job, path, paths](bool) {
            m_moves = std::move(job->moves);
            job->copies.giveBack(m_files->records(), true);
            freeElsewhere(std::move(job->copies.records));
            if (!job->copies.changed.empty())
                m_files->recordsMoved();
            if (!job->held) {
                emit status(QStringLiteral("撤销：%1").arg(job->error));
                undoJournals(paths);
                return;
            }
            const bool ourRows =
                path == m_lastJournal && m_journalRows.size() == size_t(job->steps);
            if (ourRows) {
                for (const auto &[s, outcome, why] : job->outcomes)
                    m_files->setOutcome(m_journalRows[size_t(s)], outcome, why);
            }
            m_files->announceChanged();
            dropLastPreview();
            ++m_generation;
            const HUndo::Counts &counts = job->counts;
            emit status(
                QStringLiteral("撤销：%1 %2 项，%3 %4 项%5%6（%7 秒）")
                    .arg(statusText(HOutcome::Undone))
                    .arg(counts.undone)
                    .arg(statusText(HOutcome::UndoFailed))
                    .arg(counts.failed)
                    .arg(counts.cancelled > 0 ? QStringLiteral("，%1 %2 项（已停止，可以再次撤销）")
                                                    .arg(statusText(HOutcome::Cancelled))
                                                    .arg(counts.cancelled)
                                              : QString())
                    .arg(job->error.isEmpty() ? QString() : QStringLiteral("；") + job->error)
                    .arg(seconds(m_taskClock)));
            emit rowsChanged();
            undoJournals(paths);
        });
}

void RenameController::offerUndoOfUnfinished()
{
    const QStringList unfinished = HJournal::unfinished();
    QStringList chosen;
    for (const QString &path : unfinished) {
        HJournal journal;
        QString error;
        if (!journal.load(path, &error))
            continue;
        const bool undo = askYesNoBox(
            m_window, QStringLiteral("改名未完成"),
            QStringLiteral(
                "%1 在 %2 中的改名没有完成（%3 项中已改名 %4 项），程序可能中途退出了。\n"
                "要撤销这次改名，恢复原来的名字吗？选“否”则保留它的日志。")
                .arg(localTime(journal.time()), QFile::decodeName(journal.top()))
                .arg(journal.steps().size())
                .arg(HUndo::movedCount(journal)));
        if (undo)
            chosen << path;
        else if (!journal.markKept(&error))
            emit status(error);
    }
    if (chosen.isEmpty())
        updateUndo();
    else
        undoJournals(chosen);
}
