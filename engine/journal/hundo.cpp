#include "engine/journal/hundo.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <memory>
#include <vector>

#include "engine/journal/hjournal.h"
#include "engine/journal/htoplock.h"
#include "engine/plan/hpinnedrename.h"
#include "engine/run/htask.h"
#include "engine/system/hfilesystem.h"
#include "engine/system/hnamerules.h"

namespace {

QByteArray key(const QByteArray &dir, const QByteArray &name)
{
    QByteArray k;
    k.reserve(dir.size() + name.size() + 1);
    k += dir;
    k += '\0';
    k += name;
    return k;
}

QString quoted(const QByteArray &name)
{
    return HPinnedRename::quoted(name);
}

class Undoer
{
public:
    explicit Undoer(const HJournal &journal)
        : m_steps(journal.steps()), m_realTop(HFileSystem::realPath(journal.top())),
          m_result(m_steps.size(), HOutcome::Preview), m_why(m_steps.size()),
          m_foundAt(m_steps.size())
    {
        m_topMissing = m_realTop.isEmpty();
        for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
            const HJournalStep &step = m_steps[size_t(s)];
            m_holders.insert(keyOf(step.dir, step.to), s);
            if (!step.temp.isEmpty())
                m_holders.insert(keyOf(step.dir, step.temp), s);
        }
    }

    void run()
    {
        HTask::begin(HTaskStep::Undo, qsizetype(m_steps.size()));
        for (qsizetype s = qsizetype(m_steps.size()) - 1; s >= 0; --s) {
            // Stopped only while no entry waits under its temporary name for a
            // later step: the rest stays as the execution left it, to be undone
            // another time.
            if (m_waiting.isEmpty() && HTask::stopRequested()) {
                for (; s >= 0; --s)
                    m_result[size_t(s)] = HOutcome::Cancelled;
                break;
            }
            takeBack(s);
            if (!m_waiting.isEmpty() && isStuck(s))
                settle();
            if (m_waiting.isEmpty())
                m_done.clear();
            HTask::advance();
        }
        if (!m_waiting.isEmpty())
            settle();
    }

    HOutcome result(qsizetype s) const { return m_result[size_t(s)]; }
    const QString &reason(qsizetype s) const { return m_why[size_t(s)]; }

private:
    // One rename of the undo, kept while a step waits: its cycle may have to
    // go back to where the execution left it.
    struct Done
    {
        qsizetype step;
        QByteArray from;
        QByteArray to;
    };

    void fail(qsizetype s, const QString &why)
    {
        m_result[size_t(s)] = HOutcome::UndoFailed;
        m_why[size_t(s)] = why;
    }

    void undone(qsizetype s, HOutcome outcome = HOutcome::Undone)
    {
        m_result[size_t(s)] = outcome;
        m_why[size_t(s)].clear();
    }

    // One directory open at a time: the steps of a directory follow each other.
    const HDirHandle *handleFor(const QByteArray &dir)
    {
        if (m_handle && m_handle->path() == dir)
            return m_inside ? m_handle.get() : nullptr;
        m_handle = std::make_unique<HDirHandle>(dir);
        m_dirError.clear();
        m_inside = false;
        if (m_topMissing) {
            m_dirError = QStringLiteral("改名的目录已不存在");
        } else if (!m_handle->isOpen()) {
            m_dirError = QStringLiteral("所在目录已不存在或无法打开");
        } else {
            // A directory swapped for a link must not lead the undo elsewhere.
            const QByteArray real = HFileSystem::realPath(dir);
            m_inside = real == m_realTop || real.startsWith(m_realTop + '/') ||
                       (m_realTop == "/" && real.startsWith('/'));
            if (!m_inside)
                m_dirError = QStringLiteral("所在目录已不在改名的目录之内");
        }
        return m_inside ? m_handle.get() : nullptr;
    }

    // A name as the directory's file system tells names apart: one that
    // ignores letter case holds "b.jpg" under "B.JPG".
    QByteArray keyOf(const QByteArray &dir, const QByteArray &name)
    {
        return key(dir, rulesOf(dir).key(name));
    }

    const HNameRules &rulesOf(const QByteArray &dir)
    {
        auto it = m_rules.find(dir);
        if (it == m_rules.end())
            it = m_rules.insert(dir, HFileSystem::nameRulesOf(dir));
        return *it;
    }

    // Whether the entry of step h holds `name`; where letter case is ignored
    // it holds it under its own spelling, which alone finds its identity.
    bool heldBy(const HDirHandle &handle, const QByteArray &name, qsizetype h)
    {
        const HJournalStep &holder = m_steps[size_t(h)];
        if (holds(handle, name, holder.stamp))
            return true;
        const HNameRules &rules = rulesOf(handle.path());
        if (!rules.ignoresCase)
            return false;
        for (const QByteArray *own : {&holder.to, &holder.temp, &holder.from}) {
            if (!own->isEmpty() && rules.key(*own) == rules.key(name) &&
                holds(handle, *own, holder.stamp))
                return true;
        }
        return false;
    }

    bool holds(const HDirHandle &handle, const QByteArray &name, const HEntryStamp &stamp) const
    {
        HEntryStamp now;
        return !name.isEmpty() && handle.stampOf(name, now) == 0 && now.sameEntry(stamp);
    }

    // Every rename of the undo: the pin before, the entry itself after.
    int move(const HDirHandle &handle, qsizetype s, const QByteArray &from, const QByteArray &to)
    {
        const HJournalStep &step = m_steps[size_t(s)];
        const int error = HPinnedRename::rename(handle, from, to, step.isDir, &step.stamp);
        if (error == 0)
            m_done.push_back({s, from, to});
        return error;
    }

    void takeBack(qsizetype s)
    {
        const HJournalStep &step = m_steps[size_t(s)];
        const HDirHandle *handle = handleFor(step.dir);
        if (!handle) {
            fail(s, m_dirError);
            return;
        }
        QByteArray where;
        for (const QByteArray *name : {&step.to, &step.temp, &step.from}) {
            if (holds(*handle, *name, step.stamp)) {
                where = *name;
                break;
            }
        }
        if (where == step.from && !where.isEmpty()) {
            undone(s, HOutcome::Unchanged); // never renamed, or back already
            return;
        }
        if (where.isEmpty()) {
            fail(s,
                 QStringLiteral("在%1、%2下都找不到原来的条目，它已被移动、删除或替换")
                     .arg(quoted(step.to), quoted(step.from)));
            return;
        }
        m_foundAt[size_t(s)] = where;
        HJournal::testPoint(HJournal::TestPoint::BeforeRename);
        const int error = move(*handle, s, where, step.from);
        if (error == 0) {
            undone(s);
            freed(*handle, where);
            return;
        }
        if ((error == EEXIST || error == ENOTEMPTY) && backAside(*handle, s, where))
            return;
        if (error != EEXIST && error != ENOTEMPTY) {
            // Unless the system refused, the entry is no longer where it was found.
            fail(s, HPinnedRename::failText(error, where, step.from));
            return;
        }
        // Held by an entry of this journal that goes back later (a cycle):
        // wait under the temporary name until it has left.
        const qsizetype holder = m_holders.value(keyOf(step.dir, step.from), -1);
        if (holder < 0 || holder >= s || step.temp.isEmpty() ||
            !heldBy(*handle, step.from, holder)) {
            fail(s, QStringLiteral("原名称%1已被另一个条目占用").arg(quoted(step.from)));
            return;
        }
        if (where != step.temp) {
            const int aside = move(*handle, s, where, step.temp);
            if (aside != 0) {
                fail(s, HPinnedRename::failText(aside, where, step.temp));
                return;
            }
            HJournal::testPoint(HJournal::TestPoint::UnderTempName);
        }
        m_waiting.insert(keyOf(step.dir, step.from), s);
        m_holderOf.insert(s, holder);
    }

    // On a file system that ignores letter case the old name may be the
    // entry's own in another case, which the system takes for a name held:
    // it goes back through its temporary name, as the execution went.
    bool backAside(const HDirHandle &handle, qsizetype s, const QByteArray &where)
    {
        const HJournalStep &step = m_steps[size_t(s)];
        if (step.temp.isEmpty() || where == step.temp)
            return false;
        const HNameRules &rules = rulesOf(handle.path());
        if (!rules.ignoresCase || rules.key(where) != rules.key(step.from) ||
            move(handle, s, where, step.temp) != 0)
            return false;
        if (move(handle, s, step.temp, step.from) == 0) {
            undone(s);
            freed(handle, where);
            return true;
        }
        move(handle, s, step.temp, where);
        return false;
    }

    // A step that waited for this name takes it now.
    void freed(const HDirHandle &handle, const QByteArray &name)
    {
        const auto it = m_waiting.find(keyOf(handle.path(), name));
        if (it == m_waiting.end())
            return;
        const qsizetype s = *it;
        const HJournalStep &step = m_steps[size_t(s)];
        if (move(handle, s, step.temp, step.from) == 0) {
            m_waiting.erase(it);
            m_holderOf.remove(s);
            undone(s);
        }
    }

    // The step that held a waiting one's old name has had its turn and the
    // name is still not free: the cycle cannot go back whole.
    bool isStuck(qsizetype s) const
    {
        for (auto it = m_holderOf.cbegin(); it != m_holderOf.cend(); ++it) {
            if (*it >= s)
                return true;
        }
        return false;
    }

    // As an execution takes back a cycle that failed: the undo's renames since
    // an entry began to wait go back, last first, so that the cycle stays as
    // the execution left it, under its new names, rather than an entry under
    // a temporary name.
    void settle()
    {
        takeFreedNames();
        if (m_waiting.isEmpty()) {
            m_done.clear();
            return;
        }
        // The step whose name a waiting one waited for: why the cycle stays.
        const qsizetype cause = *m_holderOf.cbegin();
        const QString why = m_why[size_t(cause)].isEmpty()
                                ? QString()
                                : QStringLiteral("（%1：%2）")
                                      .arg(quoted(m_steps[size_t(cause)].to), m_why[size_t(cause)]);
        QHash<qsizetype, QByteArray> at; // where each entry the undo moved is now
        QHash<qsizetype, QString> lost;  // why an entry is no longer where it was
        takeBackSinceWaiting(at, lost);
        for (auto it = lost.cbegin(); it != lost.cend(); ++it)
            fail(it.key(), *it);
        // One found under its temporary name takes its new name where it can.
        for (auto it = m_holderOf.cbegin(); it != m_holderOf.cend(); ++it) {
            if (lost.contains(it.key()))
                continue;
            const HJournalStep &step = m_steps[size_t(it.key())];
            const QByteArray now = at.value(it.key(), m_foundAt[size_t(it.key())]);
            const HDirHandle *handle = handleFor(step.dir);
            if (now == step.temp && handle && move(*handle, it.key(), step.temp, step.to) == 0)
                at.insert(it.key(), step.to);
            else
                at.insert(it.key(), now);
        }
        m_done.clear(); // the renames back are no part of any cycle's undo
        tellSettled(at, why);
        m_waiting.clear();
        m_holderOf.clear();
    }

    // A name freed otherwise (its holder's entry gone) is taken first.
    void takeFreedNames()
    {
        for (const qsizetype s : m_waiting.values()) {
            const HJournalStep &step = m_steps[size_t(s)];
            const HDirHandle *handle = handleFor(step.dir);
            if (handle && move(*handle, s, step.temp, step.from) == 0) {
                m_waiting.remove(keyOf(step.dir, step.from));
                m_holderOf.remove(s);
                undone(s);
            }
        }
    }

    // The undo's renames since a step began to wait, taken back last first.
    void takeBackSinceWaiting(QHash<qsizetype, QByteArray> &at, QHash<qsizetype, QString> &lost)
    {
        const std::vector<Done> done = std::move(m_done);
        m_done.clear();
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            if (lost.contains(it->step))
                continue;
            const HDirHandle *handle = handleFor(m_steps[size_t(it->step)].dir);
            const int error = handle ? move(*handle, it->step, it->to, it->from) : ENOENT;
            if (error == 0) {
                at.insert(it->step, it->from);
            } else if (error > 0 && error != ENOENT) {
                at.insert(it->step, it->to);
            } else {
                at.remove(it->step);
                lost.insert(it->step, QStringLiteral("未能改回%1：%2")
                                          .arg(quoted(it->from),
                                               HPinnedRename::failText(error, it->to, it->from)));
            }
        }
    }

    // Each entry of a cycle that stays, by where it is now.
    void tellSettled(const QHash<qsizetype, QByteArray> &at, const QString &why)
    {
        for (auto it = at.cbegin(); it != at.cend(); ++it) {
            const qsizetype s = it.key();
            const HJournalStep &step = m_steps[size_t(s)];
            if (*it == step.from)
                undone(s);
            else if (m_holderOf.contains(s))
                fail(s,
                     QStringLiteral("原名称%1已被占用，条目%2%3")
                         .arg(quoted(step.from),
                              *it == step.temp ? QStringLiteral("留在") : QStringLiteral("已改回"),
                              quoted(*it)));
            else
                fail(s, QStringLiteral("循环改名的另一步未能撤销%1，条目已改回%2")
                            .arg(why, quoted(*it)));
        }
    }

    const std::vector<HJournalStep> &m_steps;
    const QByteArray m_realTop;
    bool m_topMissing = false;
    std::vector<HOutcome> m_result;
    std::vector<QString> m_why;
    std::vector<QByteArray> m_foundAt;
    QHash<QByteArray, HNameRules> m_rules;  // of each directory's file system
    QHash<QByteArray, qsizetype> m_holders; // new and temporary names of the steps
    QHash<QByteArray, qsizetype> m_waiting; // old name a step waits for under its temporary one
    QHash<qsizetype, qsizetype> m_holderOf; // waiting step -> the step holding its old name
    std::vector<Done> m_done;               // renames since a step began to wait
    std::unique_ptr<HDirHandle> m_handle;
    bool m_inside = false;
    QString m_dirError;
};

} // namespace

qsizetype HUndo::movedCount(const HJournal &journal)
{
    // Last step first, as undo goes: a directory renamed after the entries in
    // it is looked at first, and the entries are then looked for where it is
    // now.
    QHash<QByteArray, QByteArray> movedDirs; // old path -> where it is now
    const auto now = [&movedDirs](const QByteArray &dir) {
        for (qsizetype cut = dir.size(); cut > 0; cut = dir.lastIndexOf('/', cut - 1)) {
            const auto it = movedDirs.constFind(dir.left(cut));
            if (it != movedDirs.cend())
                return *it + dir.mid(cut);
        }
        return dir;
    };
    qsizetype moved = 0;
    std::unique_ptr<HDirHandle> open; // the steps of a directory follow each other
    const std::vector<HJournalStep> &steps = journal.steps();
    for (auto step = steps.crbegin(); step != steps.crend(); ++step) {
        const QByteArray dir = now(step->dir);
        if (!open || open->path() != dir)
            open = std::make_unique<HDirHandle>(dir);
        const HDirHandle &handle = *open;
        if (!handle.isOpen())
            continue;
        for (const QByteArray *name : {&step->to, &step->temp}) {
            HEntryStamp stamp;
            if (!name->isEmpty() && handle.stampOf(*name, stamp) == 0 &&
                stamp.sameEntry(step->stamp)) {
                ++moved;
                if (step->isDir)
                    movedDirs.insert(step->dir + '/' + step->from, dir + '/' + *name);
                break;
            }
        }
    }
    return moved;
}

bool HUndo::undo(HJournal &journal,
                 const std::function<void(qsizetype, HOutcome, const QString &)> &done,
                 Counts *counts, QString *error)
{
    HTopLock tree; // no execution or other undo on the tree meanwhile
    if (!tree.acquire(journal.top(), error) || !journal.hold(error))
        return false;
    Undoer undoer(journal);
    undoer.run();
    Counts c;
    for (qsizetype s = 0; s < qsizetype(journal.steps().size()); ++s) {
        const HOutcome outcome = undoer.result(s);
        (outcome == HOutcome::Undone      ? c.undone
         : outcome == HOutcome::Unchanged ? c.untouched
         : outcome == HOutcome::Cancelled ? c.cancelled
                                          : c.failed) += 1;
        if (done)
            done(s, outcome, undoer.reason(s));
    }
    if (counts)
        *counts = c;
    error->clear();
    // Undone only when every step is back: one that was stopped or left a
    // step, for whatever reason (a directory not there now, names another
    // execution holds), stays open for those steps.
    const qsizetype left = c.failed + c.cancelled;
    if (left == 0)
        journal.markUndone(error);
    else
        journal.markPartlyUndone(left, error);
    return true;
}
