#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "app/aboutmedlg.h"
#include "app/filecolumns.h"
#include "app/filelistrows.h"
#include "app/presetmenu.h"
#include "app/qfiletreeitem.h"
#include "app/renamecontroller.h"
#include "app/rulelistrows.h"
#include "app/treerows.h"
#include "app/windowsettings.h"
#include "engine/chain/hrulekind.h"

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

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    initPictureResources();
    ui->setupUi(this);
    // The first column exists before the header texts add the others, so it
    // missed the default width the rest were given.
    for (QTreeWidget *tree : std::initializer_list<QTreeWidget *>{ui->fileList, ui->ruleList})
        tree->header()->resizeSection(0, tree->header()->defaultSectionSize());
    // Every row is one line of the same font: without this the view measures all
    // ten cells of a row again each time one of them changes.
    ui->fileList->setUniformRowHeights(true);
    // Fitting a column to its contents lays out the texts of the rows in sight
    // and of this many more, not of all 100,000.
    ui->fileList->header()->setResizeContentsPrecision(100);
    // The order a search shows until the user clicks a header: the engine's
    // (HRun::search), which zelvane-cli shows too.
    ui->fileList->sortByColumn(ColPath, Qt::AscendingOrder);
    columns = new FileColumns(ui->fileList);
    // The file list takes what the window gains in height.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 0);

    statusSummary = new QLabel(this);
    statusSummary->setObjectName(QStringLiteral("statusSummary"));
    // A long summary is cut at the window's edge, not widening the window;
    // the tooltip holds it whole.
    statusSummary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    statusBar()->addPermanentWidget(statusSummary, 1);

    aboutMenu = new QMenu(this);
    aboutMenu->addAction(ui->aboutMe);
    ui->about->setMenu(aboutMenu);
    buildRuleMenu();
    bindKeys();

    files = std::make_unique<FileListRows>(ui->fileList);
    rules = std::make_unique<RuleListRows>(ui->ruleList);
    controller = new RenameController(this, files.get(), rules.get());
    connect(controller, &RenameController::status, this,
            [this](const QString &text) { showStatus(text, false); });
    connect(controller, &RenameController::problem, this,
            [this](const QString &text) { showStatus(text, true); });
    connect(controller, &RenameController::undoAvailable, ui->undoRename, &QWidget::setEnabled);
    presets = new PresetMenu(ui->ruleSets, rules.get(), this);
    connect(presets, &PresetMenu::status, this,
            [this](const QString &text) { showStatus(text, false); });
    connect(presets, &PresetMenu::problem, this,
            [this](const QString &text) { showStatus(text, true); });

    // The file list starts empty; the user's first search fills it.
    ui->ruleList->clear();
    showSearchSettings(controller->loadConfig());

    remembered = std::make_unique<WindowSettings>(this, ui->splitter, ui->fileList, ui->ruleList);
    columnDefaultsDue = !remembered->restore();

    // Another order of the rows is no longer the order of the last execution.
    connect(ui->fileList->header(), &QHeaderView::sortIndicatorChanged, controller,
            &RenameController::forgetExecutedRows);
    QTimer::singleShot(0, controller, &RenameController::offerUndoOfUnfinished);
}

MainWindow::~MainWindow()
{
    delete controller;
    delete ui;
}

void MainWindow::showStatus(const QString &text, bool problem)
{
    QPalette palette = this->palette();
    if (problem) {
        // Red that stays readable on a light window and on a dark one.
        const bool dark = palette.color(QPalette::Window).lightness() < 128;
        palette.setColor(QPalette::WindowText,
                         dark ? QColor(0xff, 0x80, 0x80) : QColor(0xb0, 0, 0));
    }
    statusSummary->setPalette(palette);
    statusSummary->setText(text);
    statusSummary->setToolTip(text);
}

void MainWindow::buildRuleMenu()
{
    ruleMenu = new QMenu(this);
    int group = 0;
    for (const HRuleKind &kind : HRuleKinds::all()) {
        if (group != 0 && kind.menuGroup != group)
            ruleMenu->addSeparator();
        group = kind.menuGroup;
        QAction *action = ruleMenu->addAction(kind.menuText);
        action->setObjectName(kind.actionName);
        action->setToolTip(kind.menuText);
        connect(action, &QAction::triggered, this,
                [this, key = kind.typeKey] { rules->addFromDialog(key, this); });
    }
    ui->addRule->setMenu(ruleMenu);
}

void MainWindow::bindKey(QAbstractButton *button, const QList<QKeySequence> &keys, QWidget *scope)
{
    auto *shortcut = new QShortcut(scope);
    shortcut->setKeys(keys);
    shortcut->setContext(scope == this ? Qt::WindowShortcut : Qt::WidgetShortcut);
    // A click does nothing while the button is disabled.
    connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    button->setToolTip(
        QStringLiteral("%1（%2）")
            .arg(button->toolTip(), keys.first().toString(QKeySequence::NativeText)));
}

void MainWindow::bindKeys()
{
    // Ctrl+Z stays the text fields' own undo while one of them has the focus.
    bindKey(ui->findFile, {QKeySequence(Qt::Key_F5)}, this);
    bindKey(ui->executeRename,
            {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
            this);
    bindKey(ui->undoRename, {QKeySequence(Qt::CTRL | Qt::Key_Z)}, this);
    // Each list's own keys act where the focus is.
    bindKey(ui->deleteFileItem, {QKeySequence(Qt::Key_Delete)}, ui->fileList);
    bindKey(ui->moveUpFileItem, {QKeySequence(Qt::CTRL | Qt::Key_Up)}, ui->fileList);
    bindKey(ui->moveDownFileItem, {QKeySequence(Qt::CTRL | Qt::Key_Down)}, ui->fileList);
    bindKey(ui->deleteRule, {QKeySequence(Qt::Key_Delete)}, ui->ruleList);
    bindKey(ui->moveUp, {QKeySequence(Qt::CTRL | Qt::Key_Up)}, ui->ruleList);
    bindKey(ui->moveDown, {QKeySequence(Qt::CTRL | Qt::Key_Down)}, ui->ruleList);
    auto *edit = new QShortcut(ui->ruleList);
    edit->setKeys(
        {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_F2)});
    edit->setContext(Qt::WidgetShortcut);
    connect(edit, &QShortcut::activated, this, &MainWindow::editSelectedRule);
}

void MainWindow::showSearchSettings(const HRenamePath &settings)
{
    restoring = true;
    ui->topPath->setText(settings.topPath);
    ui->renameTarget->setCurrentIndex(settings.renameTarget);
    ui->limitDepth->setCheckState(settings.limitDepth ? Qt::Checked : Qt::Unchecked);
    ui->pathDepth->setValue(settings.pathDepth);
    ui->filterText->setText(settings.filterText);
    restoring = false;
}

HRenamePath MainWindow::searchSettings() const
{
    HRenamePath settings;
    settings.topPath = ui->topPath->text();
    settings.renameTarget = ui->renameTarget->currentIndex();
    settings.limitDepth = ui->limitDepth->checkState() == Qt::Checked;
    settings.pathDepth = ui->pathDepth->value();
    settings.filterText = ui->filterText->text();
    return settings;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    controller->saveConfig(searchSettings());
    remembered->save();
    event->accept();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only now does the list know how wide it is.
    if (columnDefaultsDue) {
        columnDefaultsDue = false;
        columns->setDefaults();
    }
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QStringList paths;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty())
        return;
    // A folder alone is searched; files join the rows of a selection.
    if (paths.size() == 1 && QFileInfo(paths.first()).isDir()) {
        openFolder(paths.first());
        return;
    }
    select(paths, listIsSelection);
}

void MainWindow::openPaths(const QStringList &paths)
{
    if (paths.size() == 1 && QFileInfo(paths.first()).isDir())
        openFolder(paths.first());
    else if (!paths.isEmpty())
        select(paths, false);
}

void MainWindow::select(const QStringList &paths, bool adding)
{
    statusSummary->clear();
    if (!adding)
        selectionPaths.clear();
    selectionPaths += paths;
    controller->select(paths, searchSettings(), adding);
    listIsSelection = true;
    columns->fitNames();
}

void MainWindow::selectAgain()
{
    // Whether directories are rows changed. The rows' own entries stay (also
    // where an execution renamed them); paths given earlier come back where
    // they are still there, those the rows hold being one row each.
    QStringList still;
    for (const QString &path : std::as_const(selectionPaths)) {
        if (QFileInfo::exists(path))
            still << path;
    }
    selectionPaths.clear();
    select(still, true);
}

void MainWindow::openFolder(const QString &path)
{
    const QFileInfo folder(path);
    if (!folder.isDir()) {
        showStatus(QStringLiteral("不是目录：%1").arg(path), true);
        return;
    }
    // A relative path means the caller's working directory, which is also ours;
    // the settings keep it absolute so that the next start finds it again.
    statusSummary->clear();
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
    listIsSelection = false;
    selectionPaths.clear();
    controller->search(searchSettings());
    columns->fitNames();
}

void MainWindow::on_topPath_returnPressed()
{
    on_findFile_clicked();
}

void MainWindow::on_filterText_textChanged(const QString &text)
{
    if (!restoring)
        controller->filter(text);
}

void MainWindow::on_renameTarget_currentIndexChanged(int)
{
    if (restoring)
        return;
    if (listIsSelection)
        selectAgain();
    else
        on_findFile_clicked();
}

// The depth does not apply to a selection: its rows stay.
void MainWindow::on_limitDepth_stateChanged(int)
{
    if (!restoring && !listIsSelection)
        on_findFile_clicked();
}

void MainWindow::on_pathDepth_valueChanged(int)
{
    if (!restoring && !listIsSelection)
        on_findFile_clicked();
}

void MainWindow::moveFileRows(int by)
{
    if (TreeRows::moveSelected(ui->fileList, by))
        controller->forgetExecutedRows();
}

void MainWindow::on_moveUpFileItem_clicked()
{
    moveFileRows(-1);
}

void MainWindow::on_moveDownFileItem_clicked()
{
    moveFileRows(1);
}

void MainWindow::on_deleteFileItem_clicked()
{
    const int deleted = TreeRows::deleteSelected(ui->fileList);
    if (deleted == 0)
        return;
    controller->forgetExecutedRows();
    const QList<bool> visible = files->visibleRows();
    showStatus(QStringLiteral("删除条目：去掉 %1 项，还有 %2 项，显示 %3 项")
                   .arg(deleted)
                   .arg(visible.size())
                   .arg(visible.count(true)),
               false);
}

void MainWindow::on_moveUp_clicked()
{
    TreeRows::moveSelected(ui->ruleList, -1);
}

void MainWindow::on_moveDown_clicked()
{
    TreeRows::moveSelected(ui->ruleList, 1);
}

void MainWindow::on_deleteRule_clicked()
{
    TreeRows::deleteSelected(ui->ruleList);
}

void MainWindow::editSelectedRule()
{
    const QList<QTreeWidgetItem *> selected = ui->ruleList->selectedItems();
    if (!selected.isEmpty())
        rules->editFromDialog(selected.first(), this);
}

void MainWindow::on_ruleList_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    rules->editFromDialog(item, this);
}

void MainWindow::on_previewRename_clicked()
{
    controller->preview();
    columns->fitNames();
}

void MainWindow::on_executeRename_clicked()
{
    controller->execute();
}

void MainWindow::on_undoRename_clicked()
{
    controller->undoLatest();
}
