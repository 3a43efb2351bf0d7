#include "app/renamecontroller.h"

#include <QThreadPool>

#include <algorithm>

#include "app/askyesno.h"
#include "app/confirmations.h"
#include "app/freeelsewhere.h"
#include "app/liststeps.h"
#include "app/recordsnapshot.h"
#include "app/renamesteps.h"
#include "app/rulelistrows.h"
#include "app/statustexts.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hconfigfile.h"
#include "engine/chain/hsettingsplace.h"
#include "engine/journal/hjournal.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"

namespace {

// The window's own answers: a box with 是 and 否 over it.
class MessageBoxes : public Confirmations
{
public:
    explicit MessageBoxes(QWidget *window) : m_window(window) {}
    bool ask(Question question, const QString &title, const QString &text) override
    {
        Q_UNUSED(question);
        return askYesNoBox(m_window, title, text);
    }

private:
    QWidget *m_window;
};

} // namespace

RenameController::RenameController(QWidget *window, FileListModel *files, RuleListRows *rules)
    : QObject(window), m_window(window), m_files(files), m_rules(rules),
      m_boxes(std::make_unique<MessageBoxes>(window)), m_undo(m_runner, files, *this)
{
    m_confirmations = m_boxes.get();
    connect(&m_undo, &UndoService::status, this, &RenameController::status);
    connect(&m_undo, &UndoService::available, this, &RenameController::undoAvailable);
    connect(&m_undo, &UndoService::rowsChanged, this, &RenameController::rowsChanged);
    connect(&m_runner, &StepRunner::progress, this, &RenameController::progress);
    connect(&m_runner, &StepRunner::busyChanged, this, [this](bool busy, bool locked) {
        // While a step runs, the rows' texts wait to be ranked for sorting.
        m_files->holdRanking(busy);
        emit busyChanged(busy, locked);
    });
    connect(&m_runner, &StepRunner::idle, this, [this] {
        if (m_previewDue) {
            m_previewDue = false;
            previewByItself();
        }
    });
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
    m_runner.stopAndWait();
}

void RenameController::setConfirmations(Confirmations *confirmations)
{
    m_confirmations = confirmations ? confirmations : m_boxes.get();
}

bool RenameController::ask(Confirmations::Question question, const QString &text)
{
    const QString title = question == Confirmations::Question::UndoUnfinished
                              ? QStringLiteral("改名未完成")
                              : QStringLiteral("确认");
    return m_confirmations->ask(question, title, text);
}

HSearchSettings RenameController::loadConfig()
{
    // A file that cannot be read leaves the settings as they were.
    HConfigRead read = HConfigFile::read(HSettingsPlace::configFile(), m_settings);
    m_settings = read.settings;
    for (HBaseRule *rule : read.chain.release())
        m_rules->append(rule);
    m_live = m_settings.livePreview;
    m_filterText = m_settings.filterText;
    m_undo.update();
    return m_settings;
}

void RenameController::saveConfig(const HSearchSettings &settings)
{
    m_settings = settings;
    m_settings.normalizeTopPath();
    m_settings.livePreview = m_live;
    HConfigFile::write(HSettingsPlace::configFile(true), m_settings, m_rules->rules());
}

void RenameController::previewByItself()
{
    if (m_files->count() == 0)
        return;
    if (!m_rules->rules().isEmpty())
        startPreview(false);
    else
        showWithoutRules();
}

void RenameController::showWithoutRules()
{
    // Without rules there is nothing to preview: the rows show what was
    // found, and the status bar what the last search or filter said of them.
    stopAndWait();
    // Let go of the last preview's records first: a row that holds its
    // record alone changes it in place instead of copying it.
    dropLastPreview();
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
    showWarnings({});
    if (!m_listStatus.isEmpty())
        showListStatus(m_listStatus, m_listStatusIsProblem);
}

void RenameController::dropLastPreview()
{
    // The plan refers to the snapshot: both go together, and the records
    // the rows no longer share go with them.
    if (m_lastPreview && m_lastPreview.use_count() == 1)
        freeElsewhere(std::move(m_lastPreview));
    m_lastPreview.reset();
}

void RenameController::changed()
{
    ++m_generation;
    // What runs now shows a state that is gone.
    if (m_runner.step() == HTaskStep::Preview)
        m_runner.cancel();
    if (m_live)
        m_liveTimer.start();
}

void RenameController::setLivePreview(bool on)
{
    m_live = on;
    if (on && (!m_lastPreview || m_lastPreview->generation != m_generation))
        m_liveTimer.start();
}

bool RenameController::takeSearchSettings(const HSearchSettings &settings)
{
    if (isLocked())
        return false;
    // A preview of the rows about to go is of no use.
    stopAndWait();
    m_filterText = settings.filterText;
    m_settings = settings;
    m_settings.normalizeTopPath();
    return true;
}

void RenameController::showListStatus(const QString &text, bool problem)
{
    m_listStatus = text;
    m_listStatusIsProblem = problem;
    if (problem)
        emit this->problem(text);
    else
        emit status(text);
}

void RenameController::showWarnings(QStringList preview)
{
    m_previewWarnings = std::move(preview);
    emit warnings(m_listWarnings + m_previewWarnings);
}

void RenameController::search(const HSearchSettings &settings)
{
    if (!takeSearchSettings(settings))
        return;
    const HSearchSettings wanted = m_settings;
    // An empty field is no directory yet: nothing to say.
    const QString &top = wanted.topPath;
    const QString why = top.isEmpty() ? QString() : HRun::topProblem(top);
    if (top.isEmpty() || !why.isEmpty()) {
        m_listWarnings.clear();
        showWarnings({});
        replaceRows(FileListModel::Rows());
        ++m_generation;
        showListStatus(why.isEmpty() ? StatusTexts::nothingSearched() : why, !why.isEmpty());
        return;
    }
    list([step = SearchStep(wanted)] { return step.run(); }, false);
}

void RenameController::select(const QStringList &paths, const HSearchSettings &settings, bool adding)
{
    if (!takeSearchSettings(settings))
        return;
    QStringList all;
    if (adding) {
        // Where the rows' entries are now, after an execution too.
        settleRecords();
        const QList<HRenameInfo *> records = m_files->records();
        for (const HRenameInfo *record : records) {
            if (record)
                all << record->entryPath();
        }
    }
    all += paths;
    // One look at each path: a step like a search, on the same thread.
    list([step = SelectStep(all, settings.target())] { return step.run(); }, true);
}

void RenameController::list(std::function<ListResult()> step, bool selection)
{
    auto result = std::make_shared<ListResult>();
    emit status(StatusTexts::running(selection ? QStringLiteral("选中") : QStringLiteral("查找")));
    m_runner.start(
        HTaskStep::Search, true, [result, step = std::move(step)] { *result = step(); },
        [this, result](bool cancelled, double seconds) { showList(*result, cancelled, seconds); });
}

void RenameController::showList(ListResult &result, bool cancelled, double seconds)
{
    // A search cut short would list some of the entries only.
    if (cancelled) {
        emit status(StatusTexts::listCancelled(result.selection));
        return;
    }
    if (!result.selection)
        m_settings = result.searched;
    m_listWarnings = StatusTexts::listWarnings(result);
    showWarnings({});
    const int shown = replaceRows(std::move(result.rows));
    showListStatus(StatusTexts::listed(result, shown, seconds),
                   StatusTexts::listedIsProblem(result));
    emit rowsChanged();
    changed();
}

int RenameController::replaceRows(FileListModel::Rows rows)
{
    forgetExecutedRows();
    m_moves.clear();
    dropLastPreview();
    const int shown = m_files->replace(std::move(rows), m_filterText);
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
        showListStatus(StatusTexts::filtered(shown, rows), false);
    changed();
}

void RenameController::rowsDeleted(int count)
{
    forgetExecutedRows();
    changed();
    showListStatus(StatusTexts::deleted(count, m_files->count(), m_files->shownCount()), false);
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
    dropLastPreview();
    // A reference to each row's record: the step changes what it changes on its thread.
    auto job = std::make_shared<PreviewResult>(RecordSnapshot(m_files->records()));
    job->generation = m_generation;
    job->pending = m_moves.pending();
    job->visible = m_files->visibleRows();
    for (HBaseRule *rule : m_rules->rules()) {
        if (HBaseRule *copy = rule ? rule->clone() : nullptr) {
            job->rules.append(std::unique_ptr<HBaseRule>(copy));
            job->originals.push_back(rule);
        }
    }
    m_runner.start(
        HTaskStep::Preview, false, [step = PreviewStep(job)] { step.run(); },
        [this, job, thenExecute](bool cancelled, double seconds) {
            // A newer change has its own preview coming.
            if (cancelled || job->generation != m_generation)
                return;
            showPreview(*job, seconds);
            m_lastPreview = job;
            if (thenExecute)
                confirmAndExecute(job);
        });
}

void RenameController::showPreview(PreviewResult &job, double seconds)
{
    const HRenamePlan &plan = *job.plan;
    // The rows take the snapshot's records: their new names, and their
    // entries where the last execution put them.
    if (!job.pending.isEmpty())
        m_moves.dropPending();
    // Rows the execution would refuse say so now, with the reason; so do rows
    // a rule left as they were for want of something (a photo without its
    // time), and rows renamed all the same (another rule numbered it).
    const QList<HRenameInfo *> &records = job.snapshot.records();
    m_files->showResults(job.snapshot, [&plan, &records](qsizetype row) {
        const HOutcome shown = plan.shownInPreview(row);
        if (shown != HOutcome::Preview)
            return FileListModel::Shown{shown, plan.reason(row)};
        const HRenameInfo *record = plan.predicted(row) == HOutcome::Renamed ? records.at(row)
                                                                           : nullptr;
        return FileListModel::Shown{shown, record ? record->note() : QString()};
    });
    showWarnings(StatusTexts::previewWarnings(job.notes));
    m_files->announceChanged();
    // The result stands for the rules as they are (same generation).
    m_rules->showRemarks(job.originals, job.remarks);
    emit status(StatusTexts::previewed(plan.counts(), seconds));
    emit rowsChanged();
}

void RenameController::execute()
{
    if (isLocked())
        return;
    const bool current = m_lastPreview && m_lastPreview->generation == m_generation &&
                         !m_lastPreview->executed && !isBusy();
    if (current)
        confirmAndExecute(m_lastPreview);
    else
        startPreview(true);
}

void RenameController::confirmAndExecute(std::shared_ptr<PreviewResult> job)
{
    // Nothing to rename: nothing to ask.
    if (job->plan->counts().rename == 0) {
        emit status(StatusTexts::nothingToRename());
        return;
    }
    // The box names the counts of the plan that is then executed: the rows
    // show that very plan.
    const QString question =
        StatusTexts::executeQuestion(m_settings.target(), job->plan->counts());
    if (!ask(Confirmations::Question::Execute, question))
        return;
    stopAndWait();
    if (job->generation != m_generation || job->executed)
        return;
    job->executed = true;
    auto result = std::make_shared<ExecutionResult>();
    emit status(StatusTexts::running(QStringLiteral("执行")));
    m_runner.start(
        HTaskStep::Execute, true, [result, step = ExecuteStep(job)] { *result = step.run(); },
        [this, job, result](bool, double seconds) {
            for (const auto &[row, outcome, why] : result->outcomes)
                m_files->setOutcome(int(row), outcome, why);
            // The rows go on showing old and new names; the next step starts from the new.
            m_moves.executed(result->journal.journal, std::move(result->moved));
            m_files->announceChanged();
            m_undo.executed(result->journal);
            // The rows show what happened until the user changes something.
            dropLastPreview();
            ++m_generation;
            m_undo.update();
            emit status(StatusTexts::executed(*result, seconds));
            emit rowsChanged();
        });
}

void RenameController::undoLatest()
{
    if (isLocked())
        return;
    m_undo.undoLatest();
}

void RenameController::undoChosen(const QString &path)
{
    if (isLocked())
        return;
    m_undo.undoChosen(path);
}

void RenameController::rowsUndone()
{
    dropLastPreview();
    ++m_generation;
}

void RenameController::settleRecords()
{
    const QList<HRenameInfo *> records = m_files->records();
    if (m_moves.settle(records))
        m_files->recordsMoved();
}




