// The controller's selection: rows for entries given by path (the command
// line, a file manager's "open with", files dropped on the window).
#include "app/renamecontroller.h"

#include "app/filelistmodel.h"
#include "app/recordcopies.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"

void RenameController::select(const QStringList &paths, const HRenamePath &settings, bool adding)
{
    if (!takeSearchSettings(settings))
        return;
    QStringList all;
    if (adding) {
        // Where the rows' entries are now, after an execution too.
        settleRecords();
        const QList<HRenameInfo *> records = m_files->records();
        for (const HRenameInfo *record : records) {
            if (record)
                all << record->entryPath();
        }
    }
    all += paths;
    const HRenameTarget target = settings.target();
    auto found = std::make_shared<FileListModel::Rows>();
    auto leftOut = std::make_shared<QStringList>();
    auto spare = std::make_shared<RecordCopies>();
    // One look at each path: a step like a search, on the same thread.
    start(
        HTaskStep::Search, true,
        [all, target, found, leftOut, spare] {
            HRecords records = HRun::select(all, target, leftOut.get());
            readFacts(records);
            copyForPreview(records, *spare);
            if (!HTask::stopRequested())
                *found = FileListModel::makeRows(std::move(records));
        },
        [this, found, leftOut, spare](bool cancelled) {
            if (cancelled) {
                emit status(QStringLiteral("选中：已取消，列表未变"));
                return;
            }
            const qsizetype total = qsizetype(found->size());
            const int shown = replaceRows(std::move(*found), spare);
            const QString summary =
                QStringLiteral("选中：%1 项，显示 %2 项（%3 秒）")
                    .arg(total)
                    .arg(shown)
                    .arg(QString::number(m_taskClock.elapsed() / 1000.0, 'f', 2));
            if (leftOut->isEmpty())
                emit status(summary);
            else
                emit problem(summary + QStringLiteral("；") + leftOut->join(QStringLiteral("；")));
            emit rowsChanged();
            changed();
        });
}
