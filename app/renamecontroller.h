#ifndef ZELVANE_APP_RENAMECONTROLLER_H
#define ZELVANE_APP_RENAMECONTROLLER_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "app/filelistmodel.h"
#include "engine/record/hrenamepath.h"
#include "engine/run/hrecordmoves.h"
#include "engine/run/hrun.h"
#include "engine/run/htask.h"

class HJournal;
class HRuleMgr;
class RuleListRows;
struct RecordCopies;
class QThread;
class QWidget;

// Runs what the window's buttons ask for: the search, the preview, the
// execution and its undo, the offer to undo an execution that died, and the
// configuration file. The long steps run one at a time on a thread of their
// own (the engine is single-threaded within a step) with progress and a
// cancel; the window keeps painting and answering. It asks the user's
// confirmations over the window and sums up each step for the status bar; the
// window itself only shows. Owns the rename engine for as long as it lives.
class RenameController : public QObject
{
    Q_OBJECT

public:
    RenameController(QWidget *window, FileListModel *files, RuleListRows *rules);
    ~RenameController() override;

    // Reads the configuration file: its rules become the rule list's rows;
    // returns its search settings for the panel.
    HRenamePath loadConfig();
    void saveConfig(const HRenamePath &settings);

    void search(const HRenamePath &settings);
    // The entries given by path become the rows (HRun::select), with those of
    // the rows already there when adding; the paths left out are named.
    void select(const QStringList &paths, const HRenamePath &settings, bool adding);
    void filter(const QString &text);
    void preview();
    // Executes the plan the last preview showed, once the user confirms it; a
    // preview runs first when the rules or the rows changed since.
    void execute();
    // The latest execution that can be undone, after a confirmation.
    void undoLatest();
    // Offered once the window is up: executions that died half-way.
    void offerUndoOfUnfinished();
    // The rows no longer stand for the last execution's entries.
    void forgetExecutedRows();

    // The rules, the rows' order or the filter changed: the last preview no
    // longer shows what an execution would do. With live preview on, a new
    // one runs once the changes pause.
    void changed();
    void setLivePreview(bool on);
    bool livePreview() const { return m_live; }

    // A step is running (a preview included).
    bool isBusy() const { return m_thread != nullptr; }
    // A live preview waits for the changes to pause or for a step to end.
    bool isDue() const { return m_liveTimer.isActive() || m_previewDue; }
    // A running step that keeps the user from changing the list, the rules and
    // the search: a search, an execution or an undo.
    bool isLocked() const { return m_thread && m_task.locks; }
    QString runningStep() const;
    // Asks the running step to stop at its next safe point.
    void cancelTask();
    // Cancels the running step and waits until it stopped (closing the window).
    void stopAndWait();

signals:
    void status(const QString &text);
    // A step that could not run, and why.
    void problem(const QString &text);
    void undoAvailable(bool available);
    // A step started or ended; locked as isLocked().
    void busyChanged(bool busy, bool locked);
    // Progress of a step running longer than 0.3 s: its words and counts
    // (total 0 when not known); visible false once it ended.
    void progress(bool visible, const QString &text, qsizetype done, qsizetype total);
    // New rows or new names: the window fits its columns.
    void rowsChanged();
    // A search or selection replaced the rows, in the search's order.
    void rowsReplaced();

private:
    struct PreviewJob;
    struct Task
    {
        bool locks = false;
        HTaskStep step = HTaskStep::Idle;
        std::shared_ptr<HTask> control;
        std::function<void(bool cancelled)> finished;
    };

    HRuleMgr *engine() const;
    // A search or selection is about to replace the rows: the engine takes its
    // settings. False while a step keeps the rows.
    bool takeSearchSettings(const HRenamePath &settings);
    // Runs work on a thread of its own, then finished on this one.
    void start(HTaskStep step, bool locks, std::function<void()> work,
               std::function<void(bool cancelled)> finished);
    void taskEnded();
    void showProgress();

    // A preview of the rows and rules as they are now, on copies, so that the
    // user may go on editing; then (thenExecute) the confirmation.
    void startPreview(bool thenExecute);
    // Copies of the rows' records for a preview: those of the last preview or
    // of the search while they still stand for the rows, else new ones.
    RecordCopies copiesForPreview(const QList<HRenameInfo *> &rows);
    // What the live preview does once the changes paused.
    void previewByItself();
    void showPreview(PreviewJob &job, double seconds);
    // No execution will carry out the last preview's plan. Its copies may
    // serve the next preview (keepCopies) while no entry moved; otherwise
    // they go, with those a search made.
    void dropLastPreview(bool keepCopies = false);
    // Holds the job while the box is open: whatever happens meanwhile, the
    // plan the box names stays alive with its copies.
    void confirmAndExecute(std::shared_ptr<PreviewJob> job);
    void showExecution(PreviewJob &job, double seconds);

    // Undoes the journals one after the other; the rows show each entry's
    // outcome while they are still the rows of that execution.
    // The first may come loaded.
    void undoJournals(QStringList paths, std::shared_ptr<HJournal> loaded = nullptr);
    void updateUndo();
    // The rows of a new search or selection, filtered as the filter field says;
    // whatever stood for the old rows goes. Returns how many are shown.
    // `copies` of the new records, if made, serve the first preview.
    int replaceRows(FileListModel::Rows rows, std::shared_ptr<RecordCopies> copies = nullptr);
    // On a step's thread, before the records become rows.
    static void readFacts(const HRecords &records);
    // Copies of what a search found for the first preview, made on its thread.
    static void copyForPreview(const HRecords &found, RecordCopies &copies);
    // The records take the names the last execution gave their entries.
    void settleRecords();

    QWidget *m_window;
    FileListModel *m_files;
    RuleListRows *m_rules;
    // The last execution of this window: its journal and the row of each step.
    QString m_lastJournal;
    std::vector<int> m_journalRows;
    HRecordMoves m_moves;

    QThread *m_thread = nullptr;
    Task m_task;
    QElapsedTimer m_taskClock;
    QTimer m_progressTimer;
    // Counts changes of the rules and rows; a preview shows the state of one count.
    quint64 m_generation = 0;
    std::shared_ptr<PreviewJob> m_lastPreview;
    // Copies a search made for the first preview of its rows.
    std::shared_ptr<RecordCopies> m_spareCopies;
    bool m_live = true;
    QTimer m_liveTimer;
    bool m_previewDue = false;
    QString m_filterText;
};

#endif
