#ifndef ZELVANE_APP_UNDOSERVICE_H
#define ZELVANE_APP_UNDOSERVICE_H

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "app/confirmations.h"
#include "app/filelistmodel.h"
#include "app/recordsnapshot.h"
#include "app/renamesteps.h"
#include "app/steprunner.h"
#include "engine/journal/hundo.h"
#include "engine/run/hrecordmoves.h"

class HJournal;
class HRenameInfo;

// What an undo of one journal did.
struct UndoResult
{
    // False: the journal could not be read or held, and `error` says why.
    bool held = false;
    QString error;
    HUndo::Counts counts;
    qsizetype steps = 0;
    // Per step of the journal.
    Outcomes outcomes;
};

// Takes one execution back from its journal, on the step's thread; the rows'
// records settle and follow their entries back on a snapshot, whose changed
// records the rows take once the step ended.
class UndoStep
{
public:
    UndoStep(QString path, std::shared_ptr<HJournal> loaded, const QList<HRenameInfo *> &rows,
             HRecordMoves moves);
    UndoResult run();

    const QString &path() const { return m_path; }
    RecordSnapshot &snapshot() { return m_snapshot; }
    HRecordMoves &moves() { return m_moves; }

private:
    QString m_path;
    std::shared_ptr<HJournal> m_journal;
    RecordSnapshot m_snapshot;
    HRecordMoves m_moves;
};

// Takes executions back: the latest that can be undone (after a
// confirmation), this window's one after the other, latest first, those that
// died half-way (offered once the window is up). Knows which rows of the list
// each execution of this window renamed, step for step, so that they show each
// entry's outcome while they are still the rows of that execution. Runs each
// undo as a step of the runner; what the rows and the preview need from it
// goes through its host.
class UndoService : public QObject
{
    Q_OBJECT

public:
    class Host
    {
    public:
        virtual ~Host() = default;
        // Where the rows' entries are, for the undo to settle and move them;
        // given back once it ended.
        virtual HRecordMoves takeMoves() = 0;
        virtual void giveMoves(HRecordMoves moves) = 0;
        // The rows took what an undo did: the last preview stands for nothing.
        virtual void rowsUndone() = 0;
        virtual bool ask(Confirmations::Question question, const QString &text) = 0;
    };

    UndoService(StepRunner &runner, FileListModel *files, Host &host, QObject *parent = nullptr);

    // What Ctrl+Z takes back: the latest execution of this window that can
    // still be undone, else the latest journal when it can; empty when none.
    QString latestUndoable() const;

    void undoLatest();
    // A journal chosen from the history, after a confirmation.
    void undoChosen(const QString &path);
    void offerUnfinished();
    // Tells whether something can be undone.
    void update();

    // An execution of the rows just ended.
    void executed(const HExecuted &executed);
    // The rows no longer stand for the executions' entries.
    void forgetRows();

signals:
    void status(const QString &text);
    void available(bool available);
    void rowsChanged();

private:
    // Reads the journal on the step's thread, says why it cannot be undone or
    // asks, then undoes it.
    void confirmAndUndo(const QString &path);
    // Undoes the journals one after the other; the first may come loaded.
    void undoJournals(QStringList paths, std::shared_ptr<HJournal> loaded = nullptr);
    void showUndone(UndoStep &step, const UndoResult &result, double seconds);
    // The rows of the journal's steps, step for step, while the rows are
    // still those of that execution; null otherwise.
    const std::vector<int> *rowsOf(const QString &journal, qsizetype steps) const;

    StepRunner &m_runner;
    FileListModel *m_files;
    Host &m_host;
    // This window's executions, oldest first: each journal and the row of each
    // of its steps (empty once the rows no longer stand for them).
    struct Executed
    {
        QString journal;
        std::vector<int> rows;
    };
    std::vector<Executed> m_executed;
};

#endif
