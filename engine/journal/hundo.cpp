#include "engine/journal/hundo.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <memory>
#include <vector>

#include "engine/journal/hjournal.h"
#include "engine/journal/htoplock.h"
#include "engine/run/htask.h"
#include "engine/system/hfilesystem.h"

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
    return QStringLiteral("“%1”").arg(HFileSystem::decodeName(name));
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
            m_holders.insert(key(step.dir, step.to), s);
            if (!step.temp.isEmpty())
                m_holders.insert(key(step.dir, step.temp), s);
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
            HTask::advance();
        }
        // Whatever still waits under its temporary name: once more, then back
        // where it was found.
        const QList<qsizetype> waiting = m_waiting.values();
        for (const qsizetype s : waiting) {
            const HJournalStep &step = m_steps[size_t(s)];
            const HDirHandle *handle = handleFor(step.dir);
            if (!handle) {
                fail(s, m_dirError);
                continue;
            }
            if (handle->renameNoReplace(step.temp, step.from, step.isDir) == 0) {
                m_result[size_t(s)] = HOutcome::Undone;
                continue;
            }
            QString where = quoted(step.temp);
            if (m_foundAt[size_t(s)] != step.temp &&
                handle->renameNoReplace(step.temp, m_foundAt[size_t(s)], step.isDir) == 0)
                where = quoted(m_foundAt[size_t(s)]);
            fail(s, QStringLiteral("原名称%1已被占用，条目留在%2").arg(quoted(step.from), where));
        }
        m_waiting.clear();
    }

    HOutcome result(qsizetype s) const { return m_result[size_t(s)]; }
    const QString &reason(qsizetype s) const { return m_why[size_t(s)]; }

private:
    void fail(qsizetype s, const QString &why)
    {
        m_result[size_t(s)] = HOutcome::UndoFailed;
        m_why[size_t(s)] = why;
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

    bool holds(const HDirHandle &handle, const QByteArray &name, const HEntryStamp &stamp) const
    {
        HEntryStamp now;
        return !name.isEmpty() && handle.stampOf(name, now) == 0 && now.sameEntry(stamp);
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
            m_result[size_t(s)] = HOutcome::Undone; // never renamed, or back already
            return;
        }
        if (where.isEmpty()) {
            fail(s, QStringLiteral("在%1、%2下都找不到原来的条目，它已被移动、删除或替换")
                        .arg(quoted(step.to), quoted(step.from)));
            return;
        }
        HJournal::testPoint(HJournal::TestPoint::BeforeRename);
        const int error = handle->renameNoReplace(where, step.from, step.isDir);
        if (error == 0) {
            m_result[size_t(s)] = HOutcome::Undone;
            freed(*handle, where);
            return;
        }
        if (error != EEXIST && error != ENOTEMPTY) {
            fail(s, HFileSystem::errorText(error));
            return;
        }
        // Held by an entry of this journal that goes back later (a cycle):
        // wait under the temporary name until it has left.
        const qsizetype holder = m_holders.value(key(step.dir, step.from), -1);
        if (holder < 0 || holder >= s || step.temp.isEmpty() ||
            !holds(*handle, step.from, m_steps[size_t(holder)].stamp)) {
            fail(s, QStringLiteral("原名称%1已被另一个条目占用").arg(quoted(step.from)));
            return;
        }
        if (where != step.temp) {
            const int aside = handle->renameNoReplace(where, step.temp, step.isDir);
            if (aside != 0) {
                fail(s, HFileSystem::errorText(aside));
                return;
            }
            HJournal::testPoint(HJournal::TestPoint::UnderTempName);
        }
        m_foundAt[size_t(s)] = where;
        m_waiting.insert(key(step.dir, step.from), s);
    }

    // A step that waited for this name takes it now.
    void freed(const HDirHandle &handle, const QByteArray &name)
    {
        const auto it = m_waiting.find(key(handle.path(), name));
        if (it == m_waiting.end())
            return;
        const qsizetype s = *it;
        const HJournalStep &step = m_steps[size_t(s)];
        if (handle.renameNoReplace(step.temp, step.from, step.isDir) == 0) {
            m_waiting.erase(it);
            m_result[size_t(s)] = HOutcome::Undone;
        }
    }

    const std::vector<HJournalStep> &m_steps;
    const QByteArray m_realTop;
    bool m_topMissing = false;
    std::vector<HOutcome> m_result;
    std::vector<QString> m_why;
    std::vector<QByteArray> m_foundAt;
    QHash<QByteArray, qsizetype> m_holders; // new and temporary names of the steps
    QHash<QByteArray, qsizetype> m_waiting; // old name a step waits for under its temporary one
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
         : outcome == HOutcome::Cancelled ? c.cancelled
                                          : c.failed) += 1;
        if (done)
            done(s, outcome, undoer.reason(s));
    }
    if (counts)
        *counts = c;
    error->clear();
    // A stopped undo leaves the journal open to be undone again.
    if (c.cancelled == 0)
        journal.markUndone(error);
    return true;
}
