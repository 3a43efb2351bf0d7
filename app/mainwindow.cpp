#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QBrush>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include <memory>
#include <optional>

#include "app/aboutmedlg.h"
#include "app/qfiletreeitem.h"
#include "app/qruletreeitem.h"
#include "dialogs/addnumberdlg.h"
#include "dialogs/addtextdlg.h"
#include "dialogs/addtimedlg.h"
#include "dialogs/changecasedlg.h"
#include "dialogs/movetextdlg.h"
#include "dialogs/removetextdlg.h"
#include "dialogs/replacetextdlg.h"
#include "engine/hbaserule.h"
#include "engine/hjournal.h"
#include "engine/hrenameinfo.h"
#include "engine/hrulemgr.h"
#include "engine/hrun.h"
#include "engine/hundo.h"

// The pictures live in a static library, whose resource initialiser the linker
// would drop unless something refers to it.
static void initPictureResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(pic);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

const QString configFile = QStringLiteral("./quorlin.cfg");
const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

QString seconds(const QElapsedTimer &clock)
{
    return QString::number(clock.elapsed() / 1000.0, 'f', 2);
}

QString localTime(const QDateTime &time)
{
    return time.toLocalTime().toString(timeFormat);
}

// A question with the buttons "是" and "否", "是" the default; true for "是".
bool askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("否"), QMessageBox::ActionRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
}

// The rows draw their cells from their records and outcomes, so after a
// preview, an execution or an undo it is enough to tell the view once, for
// the rows it shows: the others draw their new cells when they come into
// sight. (A change of all 100,000 rows makes the view measure every row.)
void announceShownRows(QTreeWidget *list)
{
    const QRect area = list->viewport()->rect();
    const QModelIndex first = list->indexAt(area.topLeft());
    if (!first.isValid())
        return;
    const QModelIndex last = list->indexAt(QPoint(area.left(), area.bottom()));
    const int lastRow = last.isValid() ? last.row() : list->topLevelItemCount() - 1;
    QAbstractItemModel *model = list->model();
    emit model->dataChanged(model->index(first.row(), 0),
                            model->index(lastRow, FileColumnCount - 1));
}

QFileTreeItem *fileRowOf(QTreeWidgetItem *item)
{
    return item && item->type() == QFileTreeItem::FileRowType ? static_cast<QFileTreeItem *>(item)
                                                              : nullptr;
}

HRenameInfo *recordOf(QTreeWidgetItem *item)
{
    QFileTreeItem *row = fileRowOf(item);
    return row ? row->getRenameInfo() : nullptr;
}

QFileTreeItem *createFileItem(HRenameInfo *info)
{
    auto *row = new QFileTreeItem;
    row->setRenameInfo(info, true);
    return row;
}

} // namespace

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    initPictureResources();
    ui->setupUi(this);
    // The first column exists before the header texts add the others, so it
    // missed the default width the rest were given.
    for (QTreeWidget *tree : {ui->fileList, ui->ruleList})
        tree->header()->resizeSection(0, tree->header()->defaultSectionSize());
    // Every row is one line of the same font: without this the view measures all
    // ten cells of a row again each time one of them changes.
    ui->fileList->setUniformRowHeights(true);
    // Fitting a column to its contents lays out the texts of the rows in sight
    // and of this many more, not of all 100,000.
    ui->fileList->header()->setResizeContentsPrecision(100);
    // The order a search shows until the user clicks a header: the engine's
    // (HRun::search), which zelvane-cli shows too.
    ui->fileList->sortByColumn(ColPath, Qt::DescendingOrder);

    aboutMenu = new QMenu(this);
    aboutMenu->addAction(ui->aboutMe);
    ui->about->setMenu(aboutMenu);

    ruleMenu = new QMenu(this);
    ruleMenu->addAction(ui->addTextRule);
    ruleMenu->addAction(ui->addNumberRule);
    ruleMenu->addAction(ui->addTimeRule);
    ruleMenu->addSeparator();
    ruleMenu->addAction(ui->removeTextRule);
    ruleMenu->addSeparator();
    ruleMenu->addAction(ui->replaceTextRule);
    ruleMenu->addSeparator();
    ruleMenu->addAction(ui->moveTextRule);
    ruleMenu->addSeparator();
    ruleMenu->addAction(ui->changeCaseRule);
    ui->addRule->setMenu(ruleMenu);

    HRuleMgr *mgr = HRuleMgr::createInstance(0);
    QList<HBaseRule *> loaded;
    {
        HLend lend(*mgr, QList<HBaseRule *>());
        mgr->loadConfig(configFile);
        loaded = mgr->ruleChain;
    }

    // The file list starts empty; the user's first search fills it.
    const HRenamePath saved = mgr->renamePath;
    restoring = true;
    ui->topPath->setText(saved.topPath);
    ui->renameTarget->setCurrentIndex(saved.renameTarget);
    ui->limitDepth->setCheckState(saved.limitDepth ? Qt::Checked : Qt::Unchecked);
    ui->pathDepth->setValue(saved.pathDepth);
    ui->filterText->setText(saved.filterText);
    restoring = false;

    ui->ruleList->clear();
    for (HBaseRule *rule : std::as_const(loaded)) {
        if (rule)
            addRuleItem(rule);
    }

    // Another order of the rows is no longer the order of the last execution.
    connect(ui->fileList->header(), &QHeaderView::sortIndicatorChanged, this,
            [this] { forgetExecutedRows(); });
    updateUndoButton();
    QTimer::singleShot(0, this, &MainWindow::offerUndoOfUnfinished);
}

MainWindow::~MainWindow()
{
    HRuleMgr::destroyInstance();
    delete ui;
}

HRuleMgr *MainWindow::ruleMgr() const
{
    return HRuleMgr::createInstance(0);
}

void MainWindow::searchSettingsFromUi()
{
    HRenamePath &path = ruleMgr()->renamePath;
    path.topPath = ui->topPath->text();
    path.renameTarget = ui->renameTarget->currentIndex();
    path.limitDepth = ui->limitDepth->checkState() == Qt::Checked;
    path.pathDepth = ui->pathDepth->value();
    path.filterText = ui->filterText->text();
    path.normalizeTopPath();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    HRuleMgr *mgr = ruleMgr();
    searchSettingsFromUi();
    {
        HLend lend(*mgr, rulesFromList());
        mgr->saveConfig(configFile);
    }
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).isDir()) {
            openFolder(path);
            return;
        }
    }
}

void MainWindow::openFolder(const QString &path)
{
    const QFileInfo folder(path);
    if (!folder.isDir()) {
        statusBar()->showMessage(QStringLiteral("不是目录：%1").arg(path));
        return;
    }
    // A relative path means the caller's working directory, which is also ours;
    // the settings keep it absolute so that the next start finds it again.
    statusBar()->clearMessage();
    ui->topPath->setText(QDir::cleanPath(folder.absoluteFilePath()));
    on_findFile_clicked();
}

void MainWindow::on_aboutMe_triggered()
{
    AboutMeDlg dlg(this);
    dlg.setModal(true);
    dlg.exec();
}

void MainWindow::on_selectPath_clicked()
{
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("请选择要查找的目录"), ui->topPath->text(), QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return;
    ui->topPath->setText(dir);
    on_findFile_clicked();
}

void MainWindow::on_findFile_clicked()
{
    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    HRuleMgr *mgr = ruleMgr();
    QTreeWidget *list = ui->fileList;

    searchSettingsFromUi();
    list->setUpdatesEnabled(false);
    list->clear();
    forgetExecutedRows();
    HRecords found = HRun::search(*mgr);

    // One batch insert with sorting off; sorting again once is far cheaper than
    // a sorted insert per row. The records come in the order the header starts
    // with, so switching sorting on leaves them there; a column the user chose
    // sorts them anew.
    list->setSortingEnabled(false);
    QList<QTreeWidgetItem *> rows;
    rows.reserve(qsizetype(found.size()));
    for (auto &info : found)
        rows.append(createFileItem(info.release()));
    list->addTopLevelItems(rows);
    {
        std::optional<QFileTreeItem::KeepOrder> keep;
        if (list->header()->sortIndicatorSection() == ColPath &&
            list->header()->sortIndicatorOrder() == Qt::DescendingOrder)
            keep.emplace();
        list->setSortingEnabled(true);
    }

    // New rows are all shown: an empty filter has nothing to hide.
    const QString filter = ui->filterText->text();
    const int shown = filter.isEmpty() ? int(rows.size()) : applyNameFilter(filter);
    list->header()->resizeSections(QHeaderView::ResizeToContents);
    list->setUpdatesEnabled(true);
    statusBar()->showMessage(QStringLiteral("查找：找到 %1 项，显示 %2 项（%3 秒）")
                                 .arg(rows.size())
                                 .arg(shown)
                                 .arg(seconds(clock)));
}

QTreeWidgetItem *MainWindow::addFileItem(HRenameInfo *info)
{
    QFileTreeItem *row = createFileItem(info);
    ui->fileList->addTopLevelItem(row);
    return row;
}

int MainWindow::applyNameFilter(const QString &text)
{
    // The rows are all top-level. Addressing them by row number spares the view
    // the search for each item's row, which is linear once the rows were sorted.
    // Each row remembers what the filter last made of it, so that only the rows
    // that change ask the view (which keeps a persistent index per hidden row).
    QTreeWidget *list = ui->fileList;
    const QModelIndex root;
    const HRun::NameFilter filter(text);
    const int count = list->topLevelItemCount();
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        QFileTreeItem *row = fileRowOf(list->topLevelItem(i));
        const HRenameInfo *info = row ? row->getRenameInfo() : nullptr;
        const bool hide = info && !filter.matches(*info);
        shown += !hide;
        if (row ? row->filteredOut != hide : list->isRowHidden(i, root) != hide)
            list->setRowHidden(i, root, hide);
        if (row)
            row->filteredOut = hide;
    }
    return shown;
}

void MainWindow::on_filterText_textChanged(const QString &text)
{
    if (restoring)
        return;
    applyNameFilter(text);
}

void MainWindow::on_renameTarget_currentIndexChanged(int index)
{
    Q_UNUSED(index);
    if (!restoring)
        on_findFile_clicked();
}

void MainWindow::on_limitDepth_stateChanged(int state)
{
    Q_UNUSED(state);
    if (!restoring)
        on_findFile_clicked();
}

void MainWindow::on_pathDepth_valueChanged(int value)
{
    Q_UNUSED(value);
    if (!restoring)
        on_findFile_clicked();
}

QList<HRenameInfo *> MainWindow::filesFromList() const
{
    // Row for row, so that a record's index is its row.
    QList<HRenameInfo *> infos;
    const int count = ui->fileList->topLevelItemCount();
    infos.reserve(count);
    for (int i = 0; i < count; ++i)
        infos.append(recordOf(ui->fileList->topLevelItem(i)));
    return infos;
}

// The caller announces the change once it has shown all its results.
void MainWindow::showRenameResult(HOutcome outcome, QTreeWidgetItem *item, const QString &reason)
{
    if (QFileTreeItem *row = fileRowOf(item))
        row->setOutcome(outcome, reason);
}

QList<bool> MainWindow::visibleRows() const
{
    const QModelIndex root;
    const int count = ui->fileList->topLevelItemCount();
    QList<bool> visible;
    visible.reserve(count);
    for (int i = 0; i < count; ++i)
        visible.append(!ui->fileList->isRowHidden(i, root));
    return visible;
}

// The new names are what a preview is for: show them whole, but leave the
// other columns in sight when one of them is very long.
void MainWindow::fitNewNameColumns()
{
    QTreeWidget *list = ui->fileList;
    const int cap = list->viewport()->width() * 2 / 5;
    for (int column : {ColNewPath, ColNewName}) {
        list->resizeColumnToContents(column);
        if (list->header()->sectionSize(column) > cap)
            list->header()->resizeSection(column, cap);
    }
}

void MainWindow::on_moveUpFileItem_clicked()
{
    moveItemUp(ui->fileList);
}

void MainWindow::on_moveDownFileItem_clicked()
{
    moveItemDown(ui->fileList);
}

void MainWindow::on_deleteFileItem_clicked()
{
    deleteSelectedItems(ui->fileList);
}

void MainWindow::on_moveUp_clicked()
{
    moveItemUp(ui->ruleList);
}

void MainWindow::on_moveDown_clicked()
{
    moveItemDown(ui->ruleList);
}

void MainWindow::on_deleteRule_clicked()
{
    deleteSelectedItems(ui->ruleList);
}

void MainWindow::moveItemUp(QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    if (!item)
        return;
    const int i = tree->indexOfTopLevelItem(item);
    if (i <= 0)
        return;
    // A sorted list would put the row straight back; the user's order wins.
    tree->setSortingEnabled(false);
    if (tree == ui->fileList)
        forgetExecutedRows();
    const bool hidden = item->isHidden();
    tree->takeTopLevelItem(i);
    tree->insertTopLevelItem(i - 1, item);
    // The view forgets a row's hidden state when the row leaves it.
    if (hidden)
        item->setHidden(true);
    tree->setCurrentItem(item);
}

void MainWindow::moveItemDown(QTreeWidget *tree)
{
    QTreeWidgetItem *item = tree->currentItem();
    if (!item)
        return;
    const int i = tree->indexOfTopLevelItem(item);
    if (i < 0 || i >= tree->topLevelItemCount() - 1)
        return;
    tree->setSortingEnabled(false);
    if (tree == ui->fileList)
        forgetExecutedRows();
    const bool hidden = item->isHidden();
    tree->takeTopLevelItem(i);
    tree->insertTopLevelItem(i + 1, item);
    if (hidden)
        item->setHidden(true);
    tree->setCurrentItem(item);
}

void MainWindow::deleteSelectedItems(QTreeWidget *tree)
{
    // Collect first: deleting while an iterator walks the rows would leave it
    // pointing at a row that is gone.
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    if (tree == ui->fileList && !selected.isEmpty())
        forgetExecutedRows();
    for (QTreeWidgetItem *item : selected) {
        const int i = tree->indexOfTopLevelItem(item);
        if (i >= 0)
            delete tree->takeTopLevelItem(i);
    }
}

void MainWindow::addRuleFromDialog(BaseRuleDialog &dialog)
{
    dialog.setModal(true);
    dialog.setMode(1);
    if (dialog.exec() == QDialog::Accepted && dialog.getRule())
        addRuleItem(dialog.getRule());
}

void MainWindow::on_addTextRule_triggered()
{
    AddTextDlg dialog(this);
    addRuleFromDialog(dialog);
}

void MainWindow::on_addNumberRule_triggered()
{
    AddNumberDlg dialog(this);
    addRuleFromDialog(dialog);
}

void MainWindow::on_addTimeRule_triggered()
{
    AddTimeDlg dialog(this);
    addRuleFromDialog(dialog);
}

void MainWindow::on_removeTextRule_triggered()
{
    RemoveTextDlg dialog(this);
    addRuleFromDialog(dialog);
}

void MainWindow::on_replaceTextRule_triggered()
{
    ReplaceTextDlg dialog(this);
    addRuleFromDialog(dialog);
}

void MainWindow::on_moveTextRule_triggered()
{
    MoveTextDlg dialog(this);
    addRuleFromDialog(dialog);
}

void MainWindow::on_changeCaseRule_triggered()
{
    ChangeCaseDlg dialog(this);
    addRuleFromDialog(dialog);
}

void MainWindow::on_ruleList_itemDoubleClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    auto *row = dynamic_cast<QRuleTreeItem *>(item);
    HBaseRule *rule = row ? row->getRule() : nullptr;
    if (!rule)
        return;
    std::unique_ptr<BaseRuleDialog> dialog(HRuleMgr::createRuleDialog(rule->ruleType(), this));
    if (!dialog)
        return;
    dialog->setModal(true);
    dialog->setMode(2);
    dialog->setRule(rule);
    dialog->ruleToDialog(rule);
    if (dialog->exec() == QDialog::Accepted)
        updateRuleItem(rule, row);
}

QTreeWidgetItem *MainWindow::addRuleItem(HBaseRule *rule)
{
    auto *row = new QRuleTreeItem;
    row->setRule(rule, true);
    updateRuleItem(rule, row);
    ui->ruleList->addTopLevelItem(row);
    return row;
}

void MainWindow::updateRuleItem(HBaseRule *rule, QTreeWidgetItem *item)
{
    if (!rule || !item)
        return;
    item->setText(0, rule->ruleType());
    item->setText(1, rule->ruleName());
    item->setText(2, rule->description());
}

QList<HBaseRule *> MainWindow::rulesFromList() const
{
    QList<HBaseRule *> chain;
    for (QTreeWidgetItemIterator it(ui->ruleList); *it; ++it) {
        auto *row = dynamic_cast<QRuleTreeItem *>(*it);
        if (row && row->getRule())
            chain.append(row->getRule());
    }
    return chain;
}

void MainWindow::on_previewRename_clicked()
{
    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    // The order the rules numbered the rows in must not change before execution.
    ui->fileList->setSortingEnabled(false);
    const HRenamePlan plan =
        HRun::preview(*ruleMgr(), rulesFromList(), filesFromList(), visibleRows());
    // Rows the execution would refuse say so now, with the reason.
    const int count = ui->fileList->topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        const HOutcome outcome = plan.predicted(i);
        const bool refused = outcome == HOutcome::Conflict || outcome == HOutcome::Invalid;
        showRenameResult(refused ? outcome : HOutcome::Preview, ui->fileList->topLevelItem(i),
                         refused ? plan.reason(i) : QString());
    }
    announceShownRows(ui->fileList);
    const HRenamePlan::Counts c = plan.counts();
    statusBar()->showMessage(
        QStringLiteral("预览：%1 项将改名，%2 项不需改名，%3 项名称冲突或无效（%4 秒）")
            .arg(c.rename)
            .arg(c.unchanged)
            .arg(c.refused)
            .arg(seconds(clock)));
    fitNewNameColumns();
}

void MainWindow::on_executeRename_clicked()
{
    // The box names the counts of the plan that is then executed: nothing can
    // change the rules or the rows while it is up.
    HRenamePlan plan = [this] {
        WaitCursor wait;
        return HRun::preview(*ruleMgr(), rulesFromList(), filesFromList(), visibleRows());
    }();
    const HRenamePlan::Counts planned = plan.counts();
    if (!askYesNo(
            this, QStringLiteral("确认"),
            QStringLiteral("你确认要对文件进行改名吗？\n改名后可以用“撤销改名”恢复原来的名字。\n"
                           "将改名 %1 项，%2 项不需改名；%3 项名称冲突或无效，不会改名。")
                .arg(planned.rename)
                .arg(planned.unchanged)
                .arg(planned.refused)))
        return;

    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    QTreeWidget *list = ui->fileList;
    list->setSortingEnabled(false);
    int counts[int(HOutcome::UndoFailed) + 1] = {};
    HExecuted executed;
    plan.execute(
        [this, list, &counts](qsizetype row, HOutcome outcome, const QString &why) {
            ++counts[int(outcome)];
            showRenameResult(outcome, list->topLevelItem(int(row)), why);
        },
        &executed);
    announceShownRows(list);
    if (!executed.journal.isEmpty()) {
        lastJournal = executed.journal;
        journalRows.assign(executed.rows.begin(), executed.rows.end());
    }
    updateUndoButton();
    statusBar()->showMessage(
        QStringLiteral("执行：%1 %2 项，%3 %4 项，%5 %6 项，%7 项名称冲突或无效未改名（%8 秒）")
            .arg(statusText(HOutcome::Renamed))
            .arg(counts[int(HOutcome::Renamed)])
            .arg(statusText(HOutcome::Unchanged))
            .arg(counts[int(HOutcome::Unchanged)])
            .arg(statusText(HOutcome::Failed))
            .arg(counts[int(HOutcome::Failed)])
            .arg(counts[int(HOutcome::Conflict)] + counts[int(HOutcome::Invalid)])
            .arg(seconds(clock)));
}

void MainWindow::forgetExecutedRows()
{
    journalRows.clear();
}

void MainWindow::updateUndoButton()
{
    ui->undoRename->setEnabled(!HJournal::latestUndoable().isEmpty());
}

void MainWindow::on_undoRename_clicked()
{
    const QString path = HJournal::latestUndoable();
    HJournal journal;
    QString error;
    if (path.isEmpty() || !journal.load(path, &error)) {
        statusBar()->showMessage(
            QStringLiteral("撤销：%1")
                .arg(path.isEmpty() ? QStringLiteral("没有可撤销的改名") : error));
        updateUndoButton();
        return;
    }
    if (!askYesNo(
            this, QStringLiteral("确认"),
            QStringLiteral("你确认要撤销改名吗？\n将把 %1 在 %2 中改名的 %3 项恢复为原来的名字。")
                .arg(localTime(journal.time()), QFile::decodeName(journal.top()))
                .arg(journal.steps().size())))
        return;
    undoJournal(path);
}

void MainWindow::undoJournal(const QString &path)
{
    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    HJournal journal;
    QString error;
    HUndo::Counts counts;
    bool held = journal.load(path, &error);
    if (held) {
        QTreeWidget *list = ui->fileList;
        const bool ourRows = path == lastJournal && journalRows.size() == journal.steps().size();
        held = HUndo::undo(
            journal,
            [&](qsizetype s, HOutcome outcome, const QString &why) {
                if (!ourRows)
                    return;
                QTreeWidgetItem *item = list->topLevelItem(journalRows[size_t(s)]);
                if (!item)
                    return;
                showRenameResult(outcome, item, why);
            },
            &counts, &error);
        announceShownRows(list);
    }
    if (!held) {
        statusBar()->showMessage(QStringLiteral("撤销：%1").arg(error));
    } else {
        statusBar()->showMessage(
            QStringLiteral("撤销：%1 %2 项，%3 %4 项%5（%6 秒）")
                .arg(statusText(HOutcome::Undone))
                .arg(counts.undone)
                .arg(statusText(HOutcome::UndoFailed))
                .arg(counts.failed)
                .arg(error.isEmpty() ? QString() : QStringLiteral("；") + error)
                .arg(seconds(clock)));
    }
    updateUndoButton();
}

void MainWindow::offerUndoOfUnfinished()
{
    const QStringList unfinished = HJournal::unfinished();
    for (const QString &path : unfinished) {
        HJournal journal;
        QString error;
        if (!journal.load(path, &error))
            continue;
        const bool undo =
            askYesNo(this, QStringLiteral("改名未完成"),
                     QStringLiteral(
                         "%1 在 %2 中的改名没有完成（%3 项中已改名 %4 项），程序可能中途退出了。\n"
                         "要撤销这次改名，恢复原来的名字吗？选“否”则保留它的日志。")
                         .arg(localTime(journal.time()), QFile::decodeName(journal.top()))
                         .arg(journal.steps().size())
                         .arg(journal.doneCount()));
        if (undo) {
            undoJournal(path);
        } else if (!journal.markKept(&error)) {
            statusBar()->showMessage(error);
        }
    }
    updateUndoButton();
}
