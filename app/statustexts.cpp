/*
 * Fills the numbered markers of fixed Chinese sentences with counts, times and paths from the
 * arguments, keeping no state between calls. Each chained arg call replaces the lowest-numbered
 * marker still left, so the calls must follow the order of the numbers. Outcome words come from
 * statusText, and durations share one helper. For a ListResult, the sentence, the problem flag and
 * the warning lines all branch on its selection flag: a selection reports leftOut, a search
 * reports unreadable.
 */
#include "app/statustexts.h"

#include <QDateTime>
#include <QFile>

#include "app/liststeps.h"
#include "app/renamesteps.h"
#include "app/undoservice.h"
#include "engine/journal/hjournal.h"

namespace StatusTexts {

namespace {

// Two decimals with a dot whatever the locale, so 1.5 gives "1.50" and a step under 5 ms gives
// "0.00".
QString secondsText(double seconds)
{
    return QString::number(seconds, 'f', 2);
}

QString localTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// What an execution renames, as the confirmation names it.
QString targetWords(HRenameTarget target)
{
    switch (target) {
    case HRenameTarget::Dirs:
        return QStringLiteral("目录");
    case HRenameTarget::Both:
        return QStringLiteral("文件和目录");
    // Values other than Dirs and Both are worded as files, so a target added to the enum would
    // need its own case here.
    default:
        return QStringLiteral("文件");
    }
}

} // namespace

QString running(const QString &step)
{
    return QStringLiteral("%1：进行中…").arg(step);
}

// For three unreadable directories the sentence gives the count 3 but quotes the first path alone;
// listWarnings returns the full list for the tooltip. A selection instead appends each left-out
// reason, joined after the duration.
QString listed(const ListResult &result, int shown, double seconds)
{
    const qsizetype total = result.found;
    if (result.selection) {
        const QString summary = QStringLiteral("选中：%1 项，显示 %2 项（%3 秒）")
                                    .arg(total)
                                    .arg(shown)
                                    .arg(secondsText(seconds));
        return result.leftOut.isEmpty()
                   ? summary
                   : summary + QStringLiteral("；") + result.leftOut.join(QStringLiteral("；"));
    }
    // Entries the search could not reach are missing from the list: say so.
    return QStringLiteral("查找：找到 %1 项，显示 %2 项%3（%4 秒）")
        .arg(total)
        .arg(shown)
        .arg(result.unreadable.isEmpty()
                 ? QString()
                 : QStringLiteral("；%1 个目录无法读取，其中的条目未列出：%2")
                       .arg(result.unreadable.size())
                       .arg(result.unreadable.first()))
        .arg(secondsText(seconds));
}

// Unreadable directories do not count here: a search that skipped some is still shown as an
// ordinary result.
bool listedIsProblem(const ListResult &result)
{
    return result.selection && !result.leftOut.isEmpty();
}

QString listCancelled(bool selection)
{
    return selection ? QStringLiteral("选中：已取消，列表未变")
                     : QStringLiteral("查找：已取消，列表未变");
}

// Spelled like a search result from listed with zero counts, but fixed, since no step ran whose
// duration could be measured.
QString nothingSearched()
{
    return QStringLiteral("查找：找到 0 项，显示 0 项（0.00 秒）");
}

QString filtered(int shown, int rows)
{
    return QStringLiteral("名称过滤：显示 %1 项，共 %2 项").arg(shown).arg(rows);
}

// The rows argument is the count after the deletion, as nothing is subtracted here: deleting 3 of
// 10 rows needs deleted 3 and rows 7.
QString deleted(int deleted, int rows, int shown)
{
    return QStringLiteral("删除条目：去掉 %1 项，还有 %2 项，显示 %3 项")
        .arg(deleted)
        .arg(rows)
        .arg(shown);
}

QString previewed(const HRenamePlan::Counts &counts, double seconds)
{
    return QStringLiteral("预览：%1 项将改名，%2 项不需改名，%3 项名称冲突或无效（%4 秒）")
        .arg(counts.rename)
        .arg(counts.unchanged)
        .arg(counts.refused)
        .arg(secondsText(seconds));
}

QString executed(const ExecutionResult &result, double seconds)
{
    // Zero leaves the stopped part out of the sentence altogether.
    const int cancelled = result.count(HOutcome::Cancelled);
    // Nothing tried for another run on the tree, or a journal that stopped taking marks.
    const HExecuted &journal = result.journal;
    // Busy wins when both texts are set, so one reason at most is shown.
    const QString why = !journal.busy.isEmpty() ? journal.busy : journal.journalError;
    // Conflicts and invalid names share one number: 1 conflict and 2 invalid names read as 3. The
    // reason is added with + after the chain, so a percent sign in it cannot be taken for a
    // marker.
    return QStringLiteral("执行：%1 %2 项，%3 %4 项，%5 %6 项，%7 项名称冲突或无效未改名%8（%9 秒）")
               .arg(statusText(HOutcome::Renamed))
               .arg(result.count(HOutcome::Renamed))
               .arg(statusText(HOutcome::Unchanged))
               .arg(result.count(HOutcome::Unchanged))
               .arg(statusText(HOutcome::Failed))
               .arg(result.count(HOutcome::Failed))
               .arg(result.count(HOutcome::Conflict) + result.count(HOutcome::Invalid))
               .arg(cancelled > 0 ? QStringLiteral("，%1 %2 项（已停止）")
                                        .arg(statusText(HOutcome::Cancelled))
                                        .arg(cancelled)
                                  : QString())
               .arg(secondsText(seconds)) +
           (why.isEmpty() ? QString() : QStringLiteral("；") + why);
}

QString nothingToRename()
{
    return QStringLiteral("没有需要改名的条目");
}

// Entries left by a cancel are mentioned only when there are some, with the hint that the undo can
// be repeated.
QString undone(const UndoResult &result, double seconds)
{
    const HUndo::Counts &counts = result.counts;
    return QStringLiteral("撤销：%1 %2 项，%3 %4 项%5%6（%7 秒）")
        .arg(statusText(HOutcome::Undone))
        .arg(counts.undone)
        .arg(statusText(HOutcome::UndoFailed))
        .arg(counts.failed)
        .arg(counts.cancelled > 0 ? QStringLiteral("，%1 %2 项（已停止，可以再次撤销）")
                                        .arg(statusText(HOutcome::Cancelled))
                                        .arg(counts.cancelled)
                                  : QString())
        .arg(result.error.isEmpty() ? QString() : QStringLiteral("；") + result.error)
        .arg(secondsText(seconds));
}

QString undoRefused(const QString &why)
{
    return QStringLiteral("撤销：%1").arg(why);
}

QString nothingToUndo()
{
    return QStringLiteral("撤销：没有可撤销的改名");
}

QStringList listWarnings(const ListResult &result)
{
    return result.selection ? result.leftOut : result.unreadable;
}

QStringList previewWarnings(const QMap<QString, int> &notes)
{
    QStringList lines;
    // The map iterates in key order, so lines are sorted by the note's text, not by how many rows
    // it concerns. The note is filled in last, which keeps a marker-like "%1" inside it as it
    // stands.
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        lines << QStringLiteral("%1 项：%2").arg(it.value()).arg(it.key());
    return lines;
}

QString executeQuestion(HRenameTarget target, const HRenamePlan::Counts &counts)
{
    return QStringLiteral("你确认要对%1进行改名吗？\n改名后可以用“撤销改名”恢复原来的名字。\n"
                          "将改名 %2 项，%3 项不需改名；%4 项名称冲突或无效，不会改名。")
        .arg(targetWords(target))
        .arg(counts.rename)
        .arg(counts.unchanged)
        .arg(counts.refused);
}

// The number is that of the steps in the journal, counted before anything is undone; how many
// really go back is told afterwards by undone.
QString undoQuestion(const HJournal &journal)
{
    return QStringLiteral("你确认要撤销改名吗？\n将把 %1 在 %2 中改名的 %3 项恢复为原来的名字。")
        .arg(localTime(journal.time()), QFile::decodeName(journal.top()))
        .arg(journal.steps().size());
}

// The total comes before the part: 10 steps of which 4 were moved read as 4 renamed out of 10. The
// caller supplies moved, as it is not worked out here.
QString unfinishedQuestion(const HJournal &journal, int moved)
{
    return QStringLiteral("%1 在 %2 中的改名没有完成（%3 项中已改名 %4 项），程序可能中途退出了。\n"
                          "要撤销这次改名，恢复原来的名字吗？选“否”则保留它的日志。")
        .arg(localTime(journal.time()), QFile::decodeName(journal.top()))
        .arg(journal.steps().size())
        .arg(moved);
}

} // namespace StatusTexts
