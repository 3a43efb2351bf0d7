/*
 * Undoes journals through the step runner, one after another, and carries the outcomes back to the
 * list. A single undo first loads its journal in one step, asks the user, then undoes it in a
 * second; unfinished journals are asked about up front and queued. Each UndoStep works on a
 * snapshot of the records and on moves borrowed from the host, which showUndone swaps and gives
 * back before the next step takes them. The journals executed here are remembered with their rows,
 * so that outcomes can be shown on the right ones.
 */
#include "app/undoservice.h"

#include "app/freeelsewhere.h"
#include "app/statustexts.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hjournalsummary.h"
#include "engine/plan/hrenameplan.h"

UndoStep::UndoStep(QString path, std::shared_ptr<HJournal> loaded,
                   const QList<HRenameInfo *> &rows, HRecordMoves moves)
    : m_path(std::move(path)), m_journal(std::move(loaded)), m_snapshot(rows),
      m_moves(std::move(moves))
{
}

UndoResult UndoStep::run()
{
    UndoResult result;
    m_moves.settle(m_snapshot.records());
    // A journal already read for the confirmation is used as it is; without one it is loaded here,
    // on the step's thread. A failed load returns with held unset and the error filled in.
    if (!m_journal) {
        m_journal = std::make_shared<HJournal>();
        if (!m_journal->load(m_path, &result.error))
            return result;
    }
    HJournal &journal = *m_journal;
    result.steps = qsizetype(journal.steps().size());
    result.held = HUndo::undo(
        journal,
        [&result](qsizetype s, HOutcome outcome, const QString &why) {
            result.outcomes.emplace_back(s, outcome, why);
        },
        &result.counts, &result.error);
    // Failed, cancelled and unchanged steps are left out, so only records whose entry really went
    // back are moved.
    std::vector<qsizetype> undone;
    for (const auto &[s, outcome, why] : result.outcomes) {
        if (outcome == HOutcome::Undone)
            undone.push_back(s);
    }
    // The records go back with their entries, whatever rows show them now.
    m_moves.undone(m_path, undone, m_snapshot.records());
    // A journal of 100,000 steps takes a while to free, too.
    m_journal.reset();
    return result;
}

UndoService::UndoService(StepRunner &runner, FileListModel *files, Host &host, QObject *parent)
    : QObject(parent), m_runner(runner), m_files(files), m_host(host)
{
}

QString UndoService::latestUndoable() const
{
    // Journals of this session come first, newest to oldest, before the general search of
    // HJournal.
    for (auto it = m_executed.crbegin(); it != m_executed.crend(); ++it) {
        if (HJournal::undoable(it->journal))
            return it->journal;
    }
    return HJournal::latestUndoable();
}

void UndoService::update()
{
    emit available(!latestUndoable().isEmpty());
}

void UndoService::executed(const HExecuted &executed)
{
    if (executed.journal.isEmpty())
        return;
    m_executed.push_back({executed.journal, {executed.rows.begin(), executed.rows.end()}});
}

// The journals themselves stay, so they can still be undone; with no rows left, rowsOf finds no
// match and no outcomes are written to the list.
void UndoService::forgetRows()
{
    for (Executed &e : m_executed)
        e.rows.clear();
}

const std::vector<int> *UndoService::rowsOf(const QString &journal, qsizetype steps) const
{
    for (const Executed &e : m_executed) {
        // Equal sizes let a step number serve directly as an index into the rows.
        if (e.journal == journal && e.rows.size() == size_t(steps) && steps > 0)
            return &e.rows;
    }
    return nullptr;
}

void UndoService::undoLatest()
{
    const QString path = latestUndoable();
    if (path.isEmpty()) {
        emit status(StatusTexts::nothingToUndo());
        update();
        return;
    }
    confirmAndUndo(path);
}

void UndoService::undoChosen(const QString &path)
{
    confirmAndUndo(path);
}

void UndoService::confirmAndUndo(const QString &path)
{
    // The runner takes one step at a time, so a running one has to end before start.
    m_runner.stopAndWait();
    // The confirmation names what the journal holds; a journal of 100,000
    // steps is read on the step's thread, not this one.
    auto journal = std::make_shared<HJournal>();
    // Shared by the work and the callback; the callback runs after the thread has ended, so the
    // two never use it at once.
    auto error = std::make_shared<QString>();
    m_runner.start(
        HTaskStep::Undo, true,
        [journal, error, path] {
            if (journal->load(path, error.get()))
                *error = HJournalSummary::refusal(*journal);
            else if (error->isEmpty())
                *error = QStringLiteral("无法读取：%1").arg(path);
        },
        [this, journal, error, path](bool cancelled, double) mutable {
            if (cancelled)
                return;
            if (!error->isEmpty()) {
                emit status(StatusTexts::undoRefused(*error));
                update();
                return;
            }
            // The loaded journal is passed on to spare a second read, which is why the lambda is
            // mutable.
            if (m_host.ask(Confirmations::Question::Undo, StatusTexts::undoQuestion(*journal)))
                undoJournals({path}, std::move(journal));
        });
}

void UndoService::undoJournals(QStringList paths, std::shared_ptr<HJournal> loaded)
{
    // Also the end of the chain: the callback below calls this function again with the paths that
    // remain.
    if (paths.isEmpty()) {
        update();
        return;
    }
    // Returns at once when called from the previous journal's callback, as the runner has already
    // cleared its thread.
    m_runner.stopAndWait();
    // takeFirst shortens paths before the callback copies it: of A, B and C, the callback for A
    // gets B and C. The loaded journal belongs to the first path only; later ones are read in run.
    auto step = std::make_shared<UndoStep>(paths.takeFirst(), std::move(loaded),
                                           m_files->records(), m_host.takeMoves());
    auto result = std::make_shared<UndoResult>();
    emit status(StatusTexts::running(QStringLiteral("撤销")));
    m_runner.start(
        HTaskStep::Undo, true, [step, result] { *result = step->run(); },
        [this, step, result, paths](bool, double seconds) {
            showUndone(*step, *result, seconds);
            undoJournals(paths);
        });
}

void UndoService::showUndone(UndoStep &step, const UndoResult &result, double seconds)
{
    // Given back before any return, so that the host has its moves again even when the undo was
    // refused.
    m_host.giveMoves(std::move(step.moves()));
    RecordSnapshot &snapshot = step.snapshot();
    const qsizetype moved = snapshot.swapWith(m_files->records());
    // What the rows held is the snapshot's now, maybe alone.
    freeElsewhere(std::move(snapshot));
    if (moved > 0)
        m_files->recordsMoved();
    // The records are already swapped at this point; only outcomes and the summary are skipped.
    if (!result.held) {
        emit status(StatusTexts::undoRefused(result.error));
        return;
    }
    if (const std::vector<int> *rows = rowsOf(step.path(), result.steps)) {
        for (const auto &[s, outcome, why] : result.outcomes) {
            // If the execution covered rows 4, 7 and 9, step 1 sets the outcome of row 7.
            const int row = (*rows)[size_t(s)];
            // An entry under its old name already needed nothing: a row the
            // execution never renamed keeps saying so (已取消 stays 已取消).
            if (outcome == HOutcome::Unchanged && m_files->outcome(row) != HOutcome::Renamed)
                continue;
            m_files->setOutcome(row, outcome, why);
        }
    }
    m_files->announceChanged();
    m_host.rowsUndone();
    emit status(StatusTexts::undone(result, seconds));
    emit rowsChanged();
}

void UndoService::offerUnfinished()
{
    QStringList chosen;
    for (const QString &path : HJournal::unfinished()) {
        HJournal journal;
        QString error;
        if (!journal.load(path, &error))
            continue;
        const QString question =
            StatusTexts::unfinishedQuestion(journal, HUndo::movedCount(journal));
        // All questions come before the first undo starts. Yes queues the path, while no marks the
        // journal as kept, and a failure to mark it shows in the status.
        if (m_host.ask(Confirmations::Question::UndoUnfinished, question))
            chosen << path;
        else if (!journal.markKept(&error))
            emit status(error);
    }
    if (chosen.isEmpty())
        update();
    else
        undoJournals(chosen);
}
