#ifndef ZELVANE_APP_MAINWINDOW_H
#define ZELVANE_APP_MAINWINDOW_H

#include <QMainWindow>
#include <QString>

#include <vector>

#include "engine/houtcome.h"

class BaseRuleDialog;
class HBaseRule;
class HRenameInfo;
class HRuleMgr;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class MainWindow;
}

// The one window: search panel, file list, rule list, preview and execution.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // A folder handed over from outside (the command line, a file manager's
    // "open with"): taken as the top directory and searched, as a dropped one.
    void openFolder(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void on_aboutMe_triggered();
    void on_selectPath_clicked();
    void on_findFile_clicked();
    void on_filterText_textChanged(const QString &text);
    void on_renameTarget_currentIndexChanged(int index);
    void on_limitDepth_stateChanged(int state);
    void on_pathDepth_valueChanged(int value);
    void on_moveDownFileItem_clicked();
    void on_moveUpFileItem_clicked();
    void on_deleteFileItem_clicked();
    void on_addTextRule_triggered();
    void on_addNumberRule_triggered();
    void on_addTimeRule_triggered();
    void on_removeTextRule_triggered();
    void on_replaceTextRule_triggered();
    void on_moveTextRule_triggered();
    void on_changeCaseRule_triggered();
    void on_ruleList_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_moveDown_clicked();
    void on_moveUp_clicked();
    void on_deleteRule_clicked();
    void on_previewRename_clicked();
    void on_executeRename_clicked();
    void on_undoRename_clicked();

private:
    HRuleMgr *ruleMgr() const;
    // Offered once the window is up: executions that died half-way.
    void offerUndoOfUnfinished();
    // Undoes a journal; the rows show each entry's outcome while they are
    // still the rows of that execution.
    void undoJournal(const QString &path);
    void updateUndoButton();
    // The rows no longer stand for the last execution's entries.
    void forgetExecutedRows();
    void searchSettingsFromUi();

    QTreeWidgetItem *addFileItem(HRenameInfo *info);
    // Returns how many rows stay visible.
    int applyNameFilter(const QString &text);
    QList<HRenameInfo *> filesFromList() const;
    void showRenameResult(HOutcome outcome, QTreeWidgetItem *item, const QString &reason);
    // Which rows the name filter leaves visible, row for row.
    QList<bool> visibleRows() const;
    void fitNewNameColumns();

    // Runs a new-mode rule dialog and appends the rule it made, if any.
    void addRuleFromDialog(BaseRuleDialog &dialog);
    QTreeWidgetItem *addRuleItem(HBaseRule *rule);
    void updateRuleItem(HBaseRule *rule, QTreeWidgetItem *item);
    QList<HBaseRule *> rulesFromList() const;

    void moveItemUp(QTreeWidget *tree);
    void moveItemDown(QTreeWidget *tree);
    void deleteSelectedItems(QTreeWidget *tree);

    QMenu *aboutMenu = nullptr;
    QMenu *ruleMenu = nullptr;
    Ui::MainWindow *ui = nullptr;
    // Set while the search panel is filled from the loaded settings: the change
    // slots must neither search nor copy half-restored widgets into the settings.
    bool restoring = false;
    // The last execution of this window: its journal and the row of each step.
    QString lastJournal;
    std::vector<int> journalRows;
};

#endif
