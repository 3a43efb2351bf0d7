// The controller's selection: rows for entries given by path (the command
// line, a file manager's "open with", files dropped on the window).
#include "app/renamecontroller.h"

#include <QApplication>
#include <QElapsedTimer>

#include "app/filelistrows.h"
#include "engine/chain/hrulemgr.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"

void RenameController::select(const QStringList &paths, const HRenamePath &settings, bool adding)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer clock;
    clock.start();
    HRuleMgr *mgr = engine();
    mgr->renamePath = settings;
    mgr->renamePath.normalizeTopPath();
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
    m_files->clear();
    forgetExecutedRows();
    m_moves.clear();
    QStringList leftOut;
    HRecords found = HRun::select(all, settings.target(), &leftOut);
    const qsizetype total = qsizetype(found.size());
    const int shown = m_files->fill(std::move(found), settings.filterText);
    QApplication::restoreOverrideCursor();
    const QString summary = QStringLiteral("选中：%1 项，显示 %2 项（%3 秒）")
                                .arg(total)
                                .arg(shown)
                                .arg(QString::number(clock.elapsed() / 1000.0, 'f', 2));
    if (leftOut.isEmpty())
        emit status(summary);
    else
        emit problem(summary + QStringLiteral("；") + leftOut.join(QStringLiteral("；")));
}
