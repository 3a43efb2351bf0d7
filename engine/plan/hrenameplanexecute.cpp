/*
 * Carries out a plan's renames and reports how each step ended. execute orders the steps into a
 * schedule, locks the tree, has writeJournal record every scheduled step, and only then lets the
 * executor run. The executor holds the outcomes throughout, so a failed lock or journal is
 * reported through the same final loop as a finished run. JournalDirs gives writeJournal absolute
 * directory names that do not depend on the current directory.
 */
#include "engine/plan/hrenameplan.h"

#include <QDir>

#include <utility>

#include "engine/journal/hjournal.h"
#include "engine/journal/htoplock.h"
#include "engine/plan/hrenameexecutor.h"
#include "engine/plan/hrenameschedule.h"
#include "engine/record/hrelativepath.h"

namespace {

// An absolute spelling of a directory for the journal: the real top directory
// and the names below it as the listing found them.
class JournalDirs
{
public:
    explicit JournalDirs(const QString &topPath)
    {
        m_top = HFileSystem::encodeName(topPath);
        if (!m_top.startsWith('/'))
            m_top = HFileSystem::encodeName(QDir::currentPath()) + '/' + m_top;
        m_real = HFileSystem::realPath(m_top);
        if (m_real.isEmpty())
            m_real = m_top;
    }

    const QByteArray &top() const { return m_real; }

    // With a top of "/link" that resolves to "/data/pics", "/link/a" becomes "/data/pics/a": links
    // below the top stay as spelled. A directory outside the top is resolved whole, or kept in its
    // absolute spelling if that fails.
    QByteArray of(const QByteArray &dir)
    {
        const QByteArray absolute =
            dir.startsWith('/') ? dir : HFileSystem::encodeName(QDir::currentPath()) + '/' + dir;
        if (absolute == m_top)
            return m_real;
        const QByteArray rest = HRelativePath::below(m_top, absolute);
        if (!rest.isNull())
            return m_real + '/' + rest;
        const QByteArray real = HFileSystem::realPath(absolute);
        return real.isEmpty() ? absolute : real;
    }

    // The deepest directory that holds all of dirs.
    static QByteArray commonTop(QByteArray top, const std::vector<HJournalStep> &steps)
    {
        for (const HJournalStep &step : steps) {
            // The slash added to top keeps "/a/bc" from counting as inside "/a/b": for that pair
            // top is cut to "/a". The result is the starting top or a directory above it, never a
            // deeper one.
            while (top != "/" && step.dir != top && !step.dir.startsWith(top + '/')) {
                const qsizetype slash = top.lastIndexOf('/');
                top = slash <= 0 ? QByteArray("/") : top.left(slash);
            }
        }
        return top;
    }

private:
    QByteArray m_top;
    QByteArray m_real;
};

} // namespace

// The journal: every scheduled step in the order it completes, each
// directory spelled once, absolute and with the links of the top resolved.
bool HRenamePlan::writeJournal(const HRenameSchedule &schedule, HJournal &journal,
                               HExecuted *executed, QString *error) const
{
    JournalDirs dirs(m_topPath);
    std::vector<HJournalStep> entries;
    entries.reserve(schedule.journalOrder().size());
    std::vector<qsizetype> rows;
    rows.reserve(schedule.journalOrder().size());
    const QByteArray *lastDir = nullptr;
    for (const qsizetype s : schedule.journalOrder()) {
        const Step &step = m_steps[size_t(s)];
        HJournalStep entry;
        // One spelling per directory, shared by its steps.
        const QByteArray &stepDir = m_dirs[size_t(step.dir)];
        // The schedule keeps the steps of a directory together, so comparing with the previous one
        // is enough. lastDir is null until an entry exists, which guards entries.back().
        entry.dir = lastDir && *lastDir == stepDir ? entries.back().dir : dirs.of(stepDir);
        lastDir = &stepDir;
        entry.from = step.from;
        entry.to = step.to;
        entry.temp = schedule.temp(s);
        entry.stamp = schedule.stamp(s);
        entry.isDir = step.isDir;
        entries.push_back(std::move(entry));
        rows.push_back(step.row);
    }
    // Must come before begin, which is handed the entries by move.
    const QByteArray top = JournalDirs::commonTop(dirs.top(), entries);
    if (!journal.begin(top, std::move(entries), error))
        return false;
    if (executed) {
        executed->journal = journal.path();
        executed->rows = std::move(rows);
    }
    return true;
}

int HRenamePlan::execute(const std::function<void(qsizetype, HOutcome, const QString &)> &done,
                         HExecuted *executed)
{
    const HRenameSchedule schedule(m_steps, m_dirs, m_depth);
    // Needed even for an empty schedule, since the loop at the end asks it for the outcome of
    // every step.
    HRenameExecutor executor(m_steps, m_dirs, schedule);
    HJournal journal;
    QString journalError;
    HTopLock tree; // held until every rename was tried
    QString busy;
    if (!schedule.isEmpty()) {
        if (!tree.acquire(HFileSystem::encodeName(m_topPath), &busy)) {
            executor.failAll(busy);
            // Another run holding the tree is reported as busy; any other lock failure moves to
            // journalError and leaves busy empty.
            if (!tree.wasBusy())
                journalError = std::exchange(busy, QString());
        } else if (writeJournal(schedule, journal, executed, &journalError)) {
            executor.run(journal);
            journal.finish(executor.stopped());
            journalError = journal.writeFailure();
        } else {
            executor.failAll(journalError);
        }
    }
    if (executed) {
        executed->journalError = journalError;
        executed->busy = busy;
        executed->stopped = executor.stopped();
    }

    int notAsPlanned = 0;
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        const HOutcome outcome = executor.outcome(s);
        // Adds 1 for each step that is neither Renamed nor Unchanged, so three Renamed, one
        // Unchanged and one Failed give 1.
        notAsPlanned += outcome != HOutcome::Renamed && outcome != HOutcome::Unchanged;
        if (done)
            done(m_steps[size_t(s)].row, outcome, executor.reason(s));
    }
    return notAsPlanned;
}
