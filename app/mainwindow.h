#ifndef ZELVANE_APP_MAINWINDOW_H
#define ZELVANE_APP_MAINWINDOW_H

#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "engine/record/hsearchsettings.h"

class FileColumns;
class FileListModel;
class PresetMenu;
class RenameController;
class RuleListRows;
class StatusPanel;
class WindowSettings;
class QAbstractButton;
class QLabel;
class QMenu;
class QPushButton;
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
    // Paths handed over from outside (`zelvane PATH...`, "open with" of a
    // selection): one directory is searched as openFolder; anything else is
    // renamed itself, one row per entry.
    void openPaths(const QStringList &paths);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void on_aboutMe_triggered();
    void on_selectPath_clicked();
    void on_findFile_clicked();
    void on_topPath_returnPressed();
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
    void on_undoHistory_clicked();

private:
    // One entry per rule kind, in the kinds' order.
    void buildRuleMenu();
    // The keys of the buttons; each button's tooltip names its key.
    void bindKeys();
    // `keys` click `button` anywhere in the window (scope: the window) or
    // while one list has the focus (scope: that list).
    void bindKey(QAbstractButton *button, const QList<QKeySequence> &keys, QWidget *scope);
    void editSelectedRule();
    void showSearchSettings(const HSearchSettings &settings);
    void setupFileList();
    void connectController();
    void showBusy(bool busy, bool locked);
    HSearchSettings searchSettings() const;
    void moveFileRows(int by);
    // The entries at paths become the rows, joining the rows there when adding.
    void select(const QStringList &paths, bool adding);
    // The selection made anew (the target changed, F5).
    void selectAgain();
    // Searches the folder the field names.
    void searchFolder();
    void showSelectionTop();

    Ui::MainWindow *ui = nullptr;
    QMenu *aboutMenu = nullptr;
    QMenu *ruleMenu = nullptr;
    FileListModel *files = nullptr;
    std::unique_ptr<RuleListRows> rules;
    RenameController *controller = nullptr;
    PresetMenu *presets = nullptr;
    // The rows are a selection rather than a search: a drop of files adds to it.
    bool listIsSelection = false;
    // The paths the selection was given, for selectAgain.
    QStringList selectionPaths;
    // The folder field's text while it shows the selection's directory.
    QString selectionTop;
    QLabel *selectionCount = nullptr;
    FileColumns *columns = nullptr;
    std::unique_ptr<WindowSettings> remembered;
    StatusPanel *status = nullptr;
    bool undoAvailable = false;
    // Whether the first show must give the file list's columns their widths:
    // none were saved.
    bool columnDefaultsDue = false;
    // Set while the search panel is filled from the loaded settings: the change
    // slots must neither search nor copy half-restored widgets into the settings.
    bool restoring = false;
};

#endif
