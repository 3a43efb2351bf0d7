#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>


#include "app/aboutmedlg.h"
#include "app/filecolumns.h"
#include "app/filelistedit.h"
#include "app/filelistmodel.h"
#include "app/presetmenu.h"
#include "app/renamecontroller.h"
#include "app/rulelistrows.h"
#include "app/statuspanel.h"
#include "app/treerows.h"
#include "app/undohistorydlg.h"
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
    ui->ruleList->header()->resizeSection(0, ui->ruleList->header()->defaultSectionSize());
    setupFileList();
    // Beside the folder field while the rows are a selection.
    selectionCount = new QLabel(this);
    selectionCount->setObjectName(QStringLiteral("selectionCount"));
    selectionCount->hide();
    ui->horizontalLayout->insertWidget(ui->horizontalLayout->indexOf(ui->topPath) + 1,
                                       selectionCount);
    // The file list takes what the window gains in height.
    ui->splitter->setStretchFactor(0, 1);
    ui->splitter->setStretchFactor(1, 0);
    status = new StatusPanel(statusBar());

    aboutMenu = new QMenu(this);
    aboutMenu->addAction(ui->aboutMe);
    ui->about->setMenu(aboutMenu);
    buildRuleMenu();
    bindKeys();

    rules = std::make_unique<RuleListRows>(ui->ruleList);
    controller = new RenameController(this, files, rules.get());
    connectController();
    presets = new PresetMenu(ui->ruleSets, rules.get(), this);
    connect(presets, &PresetMenu::status, this,
            [this](const QString &text) { status->showStatus(text, false); });
    connect(presets, &PresetMenu::problem, this,
            [this](const QString &text) { status->showStatus(text, true); });
    // A chain loaded in place of an empty one inserts rows; in place of rules
    // it may leave none: either way the last preview is not of this chain.
    connect(presets, &PresetMenu::rulesReplaced, controller, &RenameController::changed);

    // The file list starts empty; the user's first search fills it.
    ui->ruleList->clear();
    showSearchSettings(controller->loadConfig());
    ui->livePreview->setChecked(controller->livePreview());
    connect(ui->livePreview, &QCheckBox::toggled, controller, &RenameController::setLivePreview);
    // Whatever changes the chain (added, removed, moved by any means) asks for
    // a new preview; an edit does so once its dialog is accepted. A changed
    // description alone (after a run) is no change of the chain.
    const QAbstractItemModel *ruleModel = ui->ruleList->model();
    for (const auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(ruleModel, signal, controller, &RenameController::changed);
    connect(ruleModel, &QAbstractItemModel::rowsMoved, controller, &RenameController::changed);

    remembered = std::make_unique<WindowSettings>(this, ui->splitter, ui->fileList, ui->ruleList);
    columnDefaultsDue = !remembered->restore();
    QTimer::singleShot(0, controller, &RenameController::offerUndoOfUnfinished);
}

void MainWindow::setupFileList()
{
    files = new FileListModel(this);
    files->setBase(ui->fileList->palette().color(QPalette::Base));
    ui->fileList->setModel(files);
    ui->fileList->installEventFilter(this);
    // Fitting a column to its contents lays out the texts of the rows in sight
    // and of this many more, not of all 100,000.
    ui->fileList->header()->setResizeContentsPrecision(100);
    // The order a search shows until the user clicks a header: the engine's
    // (HRun::search), which zelvane-cli shows too.
    ui->fileList->sortByColumn(ColPath, Qt::AscendingOrder);
    columns = new FileColumns(ui->fileList);
}

void MainWindow::connectController()
{
    connect(controller, &RenameController::status, this, [this](const QString &text) {
        status->showStatus(text, false);
        // Each step ran the chain: what a rule says of its last run may have changed.
        rules->refreshDescriptions();
    });
    connect(controller, &RenameController::problem, this,
            [this](const QString &text) { status->showStatus(text, true); });
    connect(controller, &RenameController::undoAvailable, this, [this](bool available) {
        undoAvailable = available;
        ui->undoRename->setEnabled(available && !controller->isLocked());
    });
    connect(controller, &RenameController::busyChanged, this, &MainWindow::showBusy);
    connect(status, &StatusPanel::cancelClicked, controller, &RenameController::cancelTask);
    connect(controller, &RenameController::progress, status, &StatusPanel::showProgress);
    connect(controller, &RenameController::warnings, status, &StatusPanel::showWarnings);
    connect(controller, &RenameController::rowsChanged, columns, &FileColumns::fitNames);
    // New rows come in the order of the path column (HRun::search), seen from the top.
    connect(controller, &RenameController::rowsReplaced, this, [this] {
        QHeaderView *header = ui->fileList->header();
        if (header->sortIndicatorSection() < 0)
            header->setSortIndicator(ColPath, Qt::AscendingOrder);
        else
            files->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
        ui->fileList->scrollToTop();
        if (listIsSelection)
            showSelectionTop();
    });
    // Another order of the rows is no longer the order of the last execution,
    // and numbers the rows anew.
    connect(files, &FileListModel::orderChanged, controller, [this] {
        controller->forgetExecutedRows();
        controller->changed();
    });
}

MainWindow::~MainWindow()
{
    delete controller;
    delete ui;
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
    auto *stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stop->setContext(Qt::WindowShortcut);
    connect(stop, &QShortcut::activated, this, [this] { controller->cancelTask(); });
}

void MainWindow::showBusy(bool busy, bool locked)
{
    Q_UNUSED(busy);
    // While a search, an execution or an undo runs, nothing may change the
    // list, the rules or the search; a preview lets the user go on editing
    // (an edit starts it anew).
    const bool free = !locked;
    for (QWidget *control : std::initializer_list<QWidget *>{
             ui->topPath, ui->selectPath, ui->findFile, ui->renameTarget, ui->limitDepth,
             ui->pathDepth, ui->filterText, ui->addRule, ui->ruleSets, ui->deleteRule, ui->moveUp,
             ui->moveDown, ui->ruleList, ui->moveUpFileItem, ui->moveDownFileItem,
             ui->deleteFileItem, ui->previewRename, ui->executeRename, ui->undoHistory})
        control->setEnabled(free);
    ui->undoRename->setEnabled(free && undoAvailable);
    ui->fileList->header()->setSectionsClickable(free);
}

void MainWindow::showSearchSettings(const HSearchSettings &settings)
{
    restoring = true;
    ui->topPath->setText(settings.topPath);
    ui->renameTarget->setCurrentIndex(settings.renameTarget);
    ui->limitDepth->setCheckState(settings.limitDepth ? Qt::Checked : Qt::Unchecked);
    ui->pathDepth->setValue(settings.pathDepth);
    ui->filterText->setText(settings.filterText);
    restoring = false;
}

HSearchSettings MainWindow::searchSettings() const
{
    HSearchSettings settings;
    settings.topPath = ui->topPath->text();
    settings.renameTarget = ui->renameTarget->currentIndex();
    settings.limitDepth = ui->limitDepth->checkState() == Qt::Checked;
    settings.pathDepth = ui->pathDepth->value();
    settings.filterText = ui->filterText->text();
    return settings;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A step that changes the disk or the list stops only if the user wants;
    // a preview changes nothing and just stops.
    if (controller->isLocked()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("正在进行"),
                        QStringLiteral("“%1”还没有完成。要停止它并关闭窗口吗？\n"
                                       "已完成的改名可以在下次启动后撤销。")
                            .arg(controller->runningStep()),
                        QMessageBox::NoButton, this);
        QPushButton *stop = box.addButton(QStringLiteral("停止并关闭"), QMessageBox::AcceptRole);
        QPushButton *wait = box.addButton(QStringLiteral("继续"), QMessageBox::RejectRole);
        box.setDefaultButton(wait);
        box.exec();
        if (box.clickedButton() != stop) {
            event->ignore();
            return;
        }
    }
    controller->stopAndWait();
    controller->saveConfig(searchSettings());
    remembered->save();
    event->accept();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The status words are coloured for the list's background (a dark theme
    // chosen while the window is open).
    if (watched == ui->fileList && event->type() == QEvent::PaletteChange)
        files->setBase(ui->fileList->palette().color(QPalette::Base));
    return QMainWindow::eventFilter(watched, event);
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

void MainWindow::on_aboutMe_triggered()
{
    AboutMeDlg dlg(this);
    dlg.setModal(true);
    dlg.exec();
}

void MainWindow::on_filterText_textChanged(const QString &text)
{
    if (!restoring)
        controller->filter(text);
}

void MainWindow::moveFileRows(int by)
{
    FileListEdit::moveSelected(ui->fileList, files, by);
}

void MainWindow::on_deleteFileItem_clicked()
{
    if (const int deleted = FileListEdit::deleteSelected(ui->fileList, files))
        controller->rowsDeleted(deleted);
}

void MainWindow::on_moveUpFileItem_clicked()
{
    moveFileRows(-1);
}

void MainWindow::on_moveDownFileItem_clicked()
{
    moveFileRows(1);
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
    if (!selected.isEmpty() && rules->editFromDialog(selected.first(), this))
        controller->changed();
}

void MainWindow::on_ruleList_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    if (rules->editFromDialog(item, this))
        controller->changed();
}

void MainWindow::on_previewRename_clicked()
{
    controller->preview();
}

void MainWindow::on_executeRename_clicked()
{
    controller->execute();
}

void MainWindow::on_undoRename_clicked()
{
    controller->undoLatest();
}

void MainWindow::on_undoHistory_clicked()
{
    UndoHistoryDlg dlg(this);
    if (dlg.exec() == QDialog::Accepted && !dlg.chosen().isEmpty())
        controller->undoChosen(dlg.chosen());
}
