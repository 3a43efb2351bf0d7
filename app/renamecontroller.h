#ifndef ZELVANE_APP_RENAMECONTROLLER_H
#define ZELVANE_APP_RENAMECONTROLLER_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

#include "app/confirmations.h"
#include "app/filelistmodel.h"
#include "app/steprunner.h"
#include "app/undoservice.h"
#include "engine/record/hsearchsettings.h"
#include "engine/run/hrecordmoves.h"

class HJournal;
class RuleListRows;
struct ListResult;
struct PreviewResult;
class QWidget;

// Runs what the window's buttons ask for: each long step (ListSteps,
// RenameSteps, UndoStep) on the StepRunner's thread, its result taken by the
// rows once it ended, and the status bar told what that result says
// (StatusTexts). Keeps the live preview, the configuration file and what the
// rows still have to do with the last execution. Owns the rename engine for as
// long as it lives.
class RenameController : public QObject, private UndoService::Host
{
    Q_OBJECT

public:
    RenameController(QWidget *window, FileListModel *files, RuleListRows *rules);
    ~RenameController() override;

    // Who answers the questions before an execution or an undo; the window
    // shows message boxes unless another is set (not owned).
    void setConfirmations(Confirmations *confirmations);

    // Reads the configuration file: its rules become the rule list's rows;
    // returns its search settings for the panel.
    HSearchSettings loadConfig();
    void saveConfig(const HSearchSettings &settings);
    // The search settings of the rows: the last search's, or what the panel
    // held when the configuration was last read or written.
    const HSearchSettings &searchSettings() const { return m_settings; }

    void search(const HSearchSettings &settings);
    // The entries given by path become the rows (HRun::select), with those of
    // the rows already there when adding; the paths left out are named.
    void select(const QStringList &paths, const HSearchSettings &settings, bool adding);
    void filter(const QString &text);
    // The user took `count` rows out of the list.
    void rowsDeleted(int count);
    void preview();
    // Executes the plan the last preview showed, once the user confirms it; a
    // preview runs first when the rules or the rows changed since.
    void execute();
    // The latest execution that can be undone, after a confirmation.
    void undoLatest();
    // A journal chosen from the history, after a confirmation.
    void undoChosen(const QString &path);
    // Offered once the window is up: executions that died half-way.
    void offerUndoOfUnfinished() { m_undo.offerUnfinished(); }
    // The rows no longer stand for the last execution's entries.
    void forgetExecutedRows() { m_undo.forgetRows(); }

    // The rules, the rows' order or the filter changed: the last preview no
    // longer shows what an execution would do. With live preview on, a new
    // one runs once the changes pause.
    void changed();
    void setLivePreview(bool on);
    bool livePreview() const { return m_live; }

    // A step is running (a preview included).
    bool isBusy() const { return m_runner.isBusy(); }
    // A live preview waits for the changes to pause or for a step to end.
    bool isDue() const { return m_liveTimer.isActive() || m_previewDue; }
    // A running step that keeps the user from changing the list, the rules and
    // the search: a search, an execution or an undo.
    bool isLocked() const { return m_runner.isLocked(); }
    QString runningStep() const { return m_runner.runningStep(); }
    // Asks the running step to stop at its next safe point.
    void cancelTask() { m_runner.cancel(); }
    // Cancels the running step and waits until it stopped (closing the window).
    void stopAndWait() { m_runner.stopAndWait(); }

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
    // What the last search or selection and the last preview left to heed.
    void warnings(const QStringList &lines);

private:
    // A search or selection is about to replace the rows: the engine takes its
    // settings. False while a step keeps the rows.
    bool takeSearchSettings(const HSearchSettings &settings);
    // Runs a search or selection and shows what it listed.
    void list(std::function<ListResult()> step, bool selection);
    void showList(ListResult &result, bool cancelled, double seconds);
    // What a search, selection, filter or deletion says of the rows.
    void showListStatus(const QString &text, bool problem);
    void showWarnings(QStringList preview);

    // A preview of the rows and rules as they are now, on a snapshot, so that the
    // user may go on editing; then (thenExecute) the confirmation.
    void startPreview(bool thenExecute);
    // What the live preview does once the changes paused.
    void previewByItself();
    // The rows without rules: what was found, as the last list step said.
    void showWithoutRules();
    void showPreview(PreviewResult &job, double seconds);
    // No execution will carry out the last preview's plan: it goes, with its snapshot.
    void dropLastPreview();
    // Holds the job while the box is open: whatever happens meanwhile, the
    // plan the box names stays alive with its snapshot.
    void confirmAndExecute(std::shared_ptr<PreviewResult> job);

    // UndoService::Host
    HRecordMoves takeMoves() override { return std::exchange(m_moves, {}); }
    void giveMoves(HRecordMoves moves) override { m_moves = std::move(moves); }
    void rowsUndone() override;
    bool ask(Confirmations::Question question, const QString &text) override;
    // The rows of a new search or selection, filtered as the filter field says;
    // whatever stood for the old rows goes. Returns how many are shown.
    int replaceRows(FileListModel::Rows rows);
    // The records take the names the last execution gave their entries.
    void settleRecords();

    QWidget *m_window;
    HSearchSettings m_settings;
    FileListModel *m_files;
    RuleListRows *m_rules;
    Confirmations *m_confirmations = nullptr;
    std::unique_ptr<Confirmations> m_boxes;
    StepRunner m_runner;
    HRecordMoves m_moves;
    UndoService m_undo;

    // Counts changes of the rules and rows; a preview shows the state of one count.
    quint64 m_generation = 0;
    std::shared_ptr<PreviewResult> m_lastPreview;
    bool m_live = true;
    QTimer m_liveTimer;
    bool m_previewDue = false;
    QString m_filterText;
    // What the last search, selection, filter or deletion said of the rows:
    // the status once the chain is empty again.
    QString m_listStatus;
    bool m_listStatusIsProblem = false;
    QStringList m_listWarnings;
    QStringList m_previewWarnings;
};

#endif
