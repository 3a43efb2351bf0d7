#ifndef ZELVANE_APP_RENAMECONTROLLER_H
#define ZELVANE_APP_RENAMECONTROLLER_H

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include "engine/record/hrenamepath.h"
#include "engine/run/hrecordmoves.h"

class FileListRows;
class HRuleMgr;
class RuleListRows;
class QWidget;

// Runs what the window's buttons ask for: the search, the preview, the
// execution and its undo, the offer to undo an execution that died, and the
// configuration file. It asks the user's confirmations over the window and
// sums up each step for the status bar; the window itself only shows.
// Owns the rename engine for as long as it lives.
class RenameController : public QObject
{
    Q_OBJECT

public:
    RenameController(QWidget *window, FileListRows *files, RuleListRows *rules);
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
    void execute();
    // The latest execution that can be undone, after a confirmation.
    void undoLatest();
    // Offered once the window is up: executions that died half-way.
    void offerUndoOfUnfinished();
    // The rows no longer stand for the last execution's entries.
    void forgetExecutedRows();

signals:
    void status(const QString &text);
    // A step that could not run, and why.
    void problem(const QString &text);
    void undoAvailable(bool available);

private:
    HRuleMgr *engine() const;
    // Undoes a journal; the rows show each entry's outcome while they are
    // still the rows of that execution.
    void undoJournal(const QString &path);
    void updateUndo();
    // The records take the names the last execution gave their entries.
    void settleRecords();

    QWidget *m_window;
    FileListRows *m_files;
    RuleListRows *m_rules;
    // The last execution of this window: its journal and the row of each step.
    QString m_lastJournal;
    std::vector<int> m_journalRows;
    HRecordMoves m_moves;
};

#endif
