#ifndef ZELVANE_APP_MAINWINDOW_H
#define ZELVANE_APP_MAINWINDOW_H

#include <QMainWindow>
#include <QString>

#include <memory>

#include "engine/record/hrenamepath.h"

class FileListRows;
class RenameController;
class RuleListRows;
class QMenu;
class QTreeWidgetItem;

namespace Ui {
class MainWindow;
}

// The one window: search panel, file list and rule list. What its buttons ask
// for is run by its RenameController.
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
    void on_ruleList_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_moveDown_clicked();
    void on_moveUp_clicked();
    void on_deleteRule_clicked();
    void on_previewRename_clicked();
    void on_executeRename_clicked();
    void on_undoRename_clicked();

private:
    // One entry per rule kind, in the kinds' order.
    void buildRuleMenu();
    void showSearchSettings(const HRenamePath &settings);
    // A problem shows in red.
    void showStatus(const QString &text, bool problem);
    HRenamePath searchSettings() const;
    void moveFileRow(int by);

    Ui::MainWindow *ui = nullptr;
    QMenu *aboutMenu = nullptr;
    QMenu *ruleMenu = nullptr;
    std::unique_ptr<FileListRows> files;
    std::unique_ptr<RuleListRows> rules;
    RenameController *controller = nullptr;
    // Set while the search panel is filled from the loaded settings: the change
    // slots must neither search nor copy half-restored widgets into the settings.
    bool restoring = false;
};

#endif
