// The window's list of entries: a folder searched, or entries given by path
// (the command line, a file manager's "open with", files dropped on the
// window), and the search settings that make it anew.
#include "app/mainwindow.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "app/filelistmodel.h"
#include "app/renamecontroller.h"
#include "app/statuspanel.h"
#include "engine/record/hrenameinfo.h"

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
    status->clear();
    if (!adding)
        selectionPaths.clear();
    selectionPaths += paths;
    controller->select(paths, searchSettings(), adding);
    listIsSelection = true;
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
        status->showStatus(QStringLiteral("不是目录：%1").arg(path), true);
        return;
    }
    // A relative path means the caller's working directory, which is also ours;
    // the settings keep it absolute so that the next start finds it again.
    status->clear();
    ui->topPath->setText(QDir::cleanPath(folder.absoluteFilePath()));
    searchFolder();
}

void MainWindow::on_selectPath_clicked()
{
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("请选择要查找的目录"), ui->topPath->text(), QFileDialog::ShowDirsOnly);
    if (dir.isEmpty())
        return;
    ui->topPath->setText(dir);
    searchFolder();
}

void MainWindow::on_findFile_clicked()
{
    // A selection is listed again as long as the field still shows its
    // directory; a folder the user typed or chose there is searched.
    if (listIsSelection && ui->topPath->text() == selectionTop)
        selectAgain();
    else
        searchFolder();
}

void MainWindow::searchFolder()
{
    listIsSelection = false;
    selectionPaths.clear();
    selectionTop.clear();
    selectionCount->hide();
    controller->search(searchSettings());
}

void MainWindow::showSelectionTop()
{
    // The folder field says where the selection is, and that it is one.
    if (files->count() > 0 && files->record(0))
        ui->topPath->setText(files->record(0)->topPath());
    selectionTop = ui->topPath->text();
    selectionCount->setText(QStringLiteral("已选 %1 项").arg(files->count()));
    selectionCount->show();
}

void MainWindow::on_topPath_returnPressed()
{
    on_findFile_clicked();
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
