/*
 * Lists the rename journals, undoes one of them, and warns about a rename that was left
 * unfinished. An undo first settles on a path, loads the journal, and then has to pass two checks,
 * a refusal by the journal's state and one by where it comes from, before HUndo touches an entry.
 * Anything that stops it up to then ends in the same exit code through one helper. Once the undo
 * has run, the exit code comes from its counts alone.
 */
#include "cli/clijournals.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "cli/cliconsole.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hjournalsummary.h"
#include "engine/journal/hundo.h"
#include "engine/record/hrelativepath.h"
#include "engine/system/hfilesystem.h"

namespace {

// Drops the code fail returns for ExitNothingToUndo, so the two may be given different values
// without touching the callers.
int nothingToUndo(const QString &message)
{
    fail(message);
    return ExitNothingToUndo;
}

// Why a journal from elsewhere (given by a path outside the journal
// directory) is not undone without --force: its top is the root, or a
// directory this user does not own. A forged one could name any file the user
// may write, anywhere. Empty when it may be undone.
QString foreignTop(const HJournal &journal)
{
    const QString journalDir = QFileInfo(HJournal::directory()).canonicalFilePath();
    // Both sides are canonical, so a relative path or a symlinked directory still compares equal.
    // A journal directory that does not exist gives an empty string, which must not count as a
    // match.
    if (!journalDir.isEmpty() && QFileInfo(journal.path()).canonicalPath() == journalDir)
        return QString();
    const QString top = QFile::decodeName(journal.top());
    if (journal.top() == "/")
        return QStringLiteral("日志 %1 的改名目录是根目录 /，撤销它可能改动系统中的任何条目")
            .arg(journal.path());
    const QFileInfo info(top);
#ifdef Q_OS_UNIX
    // isDir follows a link to its target, so a symlinked top needs its own test. A top that is
    // gone fails isDir and is refused as well.
    const bool owned = info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid();
#else
    const bool owned = info.isDir() && !info.isSymLink();
#endif
    if (!owned)
        return QStringLiteral("日志 %1 的改名目录 %2 不是你自己的目录").arg(journal.path(), top);
    return QString();
}

// The journal named, or the latest; empty, with the reason, where there is none.
QString journalPath(const QString &named, QString *error)
{
    if (!named.isEmpty()) {
        // A bare name that is not in the working directory is taken from the journal directory, so
        // the names listJournals prints can be given back as they are. A file of that name in the
        // working directory wins. Whether the resulting path exists is left for load to find out.
        if (!QFileInfo::exists(named) && !named.contains(QLatin1Char('/')))
            return HJournal::directory() + QLatin1Char('/') + named;
        return named;
    }
    QStringList paths;
    if (!HJournal::list(&paths, error))
        return QString();
    if (paths.isEmpty()) {
        *error = QStringLiteral("没有可撤销的改名（%1 中没有日志）").arg(HJournal::directory());
        return QString();
    }
    // Relies on HJournal::list putting the latest journal at the end.
    return paths.last();
}

void sayUndone(const QString &top, const QDateTime &time, const HUndo::Counts &counts)
{
    say(QStringLiteral("撤销 %1 中 %2 的改名：%3 %4 项，%5 %6 项%7")
            .arg(top, localTime(time), statusText(HOutcome::Undone))
            .arg(counts.undone)
            .arg(statusText(HOutcome::UndoFailed))
            .arg(counts.failed)
            .arg(counts.cancelled > 0 ? QStringLiteral("，%1 %2 项")
                                            .arg(statusText(HOutcome::Cancelled))
                                            .arg(counts.cancelled)
                                      : QString()));
}

} // namespace

int listJournals()
{
    QList<HJournalSummary> summaries;
    QString error;
    if (!HJournalSummary::list(&summaries, &error))
        return fail(error);
    if (summaries.isEmpty())
        say(QStringLiteral("没有改名日志（%1）").arg(HJournal::directory()));
    for (const HJournalSummary &journal : std::as_const(summaries)) {
        const QString name = QFileInfo(journal.path).fileName();
        // One unreadable journal gets its reason on its own line and the listing goes on; the exit
        // code stays ExitOk.
        if (!journal.read) {
            say(QStringLiteral("%1\t无法读取：%2").arg(name, journal.error));
            continue;
        }
        say(QStringLiteral("%1\t%2\t%3\t%4\t%5")
                .arg(localTime(journal.time), journal.stateText(),
                     journal.countText(), journal.top, name));
    }
    return ExitOk;
}

int undoJournal(const QString &named, bool force)
{
    QString error;
    const QString path = journalPath(named, &error);
    if (path.isEmpty())
        return nothingToUndo(error);
    HJournal journal;
    if (!journal.load(path, &error))
        return nothingToUndo(error);
    // Asked with --force too, which lifts only the foreignTop check below.
    if (const QString why = HJournalSummary::refusal(journal); !why.isEmpty())
        return nothingToUndo(why);
    const QString foreign = force ? QString() : foreignTop(journal);
    if (!foreign.isEmpty())
        return nothingToUndo(
            QStringLiteral("%1；确认这个日志可信时，加 --force 撤销").arg(foreign));

    const QString top = HFileSystem::decodeName(journal.top());
    HUndo::Counts counts;
    QStringList stayed;
    const bool held = HUndo::undo(
        journal,
        [&](qsizetype s, HOutcome outcome, const QString &why) {
            // Only entries that stayed against the user's wish are kept for a line of their own;
            // they are printed after the undo has ended, ahead of the totals.
            if (outcome == HOutcome::Undone || outcome == HOutcome::Unchanged ||
                outcome == HOutcome::Cancelled)
                return;
            const HJournalStep &step = journal.steps()[size_t(s)];
            const QString full = HFileSystem::decodeName(step.dir + '/' + step.to);
            const QString rest = HRelativePath::below(top, full);
            // Tests for null, not empty: a path that is not below top is shown in full.
            const QString where = rest.isNull() ? full : rest;
            stayed << QStringLiteral("%1：%2：%3").arg(statusText(outcome), where, why);
        },
        &counts, &error);
    if (!held)
        return nothingToUndo(error);
    for (const QString &line : std::as_const(stayed))
        say(line);
    sayUndone(top, journal.time(), counts);
    // An undo that ran may still leave an error; it is printed without changing the exit code.
    if (!error.isEmpty())
        fail(error);
    // Cancelling outranks failures: with 3 undone, 1 failed and 2 cancelled the exit code is 130,
    // not 1.
    if (counts.cancelled > 0) {
        fail(QStringLiteral("撤销已停止，其余的改名可以再用 --undo %1 撤销")
                 .arg(QFileInfo(path).fileName()));
        return ExitStopped;
    }
    return counts.failed > 0 ? ExitSomeStayed : ExitOk;
}

// Names just the last unfinished journal, even if there are several, and stays silent when that
// one cannot be loaded.
void warnUnfinished()
{
    const QStringList unfinished = HJournal::unfinished();
    if (unfinished.isEmpty())
        return;
    HJournal journal;
    QString error;
    if (!journal.load(unfinished.last(), &error))
        return;
    warn(QStringLiteral("%1 在 %2 中的改名没有完成，可以用 --undo %3 撤销")
             .arg(localTime(journal.time()), HFileSystem::decodeName(journal.top()),
                  QFileInfo(unfinished.last()).fileName()));
}
