/*
 * Turns a batch of previewed renames into a list of steps, predicts how each will end before
 * anything on disk is changed, and carries them out on request. The constructor makes one step per
 * taken row, in row order, then checks the target names against the batch and the disk, then
 * spreads refusals to the steps that depended on them. These passes share m_steps and refer to its
 * entries by index, so the list must not be reordered once built. execute() leaves that prediction
 * as it is and works on result lists of its own: it goes directory by directory, by falling depth,
 * and within one it follows chains of freed names first and cycles after them. What happened on
 * disk reaches the caller only through the callback and the returned count.
 */
#include "engine/hrenameplan.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "engine/hrenameinfo.h"

namespace {

// Why a new last component cannot be a name; empty when it can.
QString invalidName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("新名称为空");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("新名称不能是 . 或 ..");
    // System calls take names that end at the first null character, so a name holding one would be
    // cut short there.
    if (name.contains(QChar(0)))
        return QStringLiteral("新名称含有空字符");
    for (const QChar c : name) {
        if (HFileSystem::isSeparator(c))
            return QStringLiteral("新名称含有路径分隔符");
    }
    // Half of a character, or one the file system's encoding cannot hold, would
    // reach the disk as something else than the preview showed.
    if (!name.isValidUtf16() || QFile::decodeName(QFile::encodeName(name)) != name)
        return QStringLiteral("新名称含有无法写入文件系统的字符");
    // The limit counts encoded bytes, not characters: where names are stored as UTF-8, 100 Chinese
    // characters of three bytes each count as 300.
    if (QFile::encodeName(name).size() > HFileSystem::nameMax())
        return QStringLiteral("新名称超过文件系统允许的长度（%1 字节）")
            .arg(HFileSystem::nameMax());
    return QString();
}

// Hash key for one name in one directory. The null byte between the parts keeps pairs apart, since
// neither part can contain one: without it, "/a" with "bc" and "/ab" with "c" would both give
// "/abc".
QByteArray key(const QByteArray &dir, const QByteArray &name)
{
    QByteArray k;
    k.reserve(dir.size() + name.size() + 1);
    k += dir;
    k += '\0';
    k += name;
    return k;
}

QString quoted(const QString &text)
{
    return QStringLiteral("“%1”").arg(text);
}

} // namespace

// Builds the steps in three stages: each taken row is judged by itself, then its changed parent
// directories are matched with the rows that rename them, then the whole batch is checked for
// clashes. The second stage needs all rows read first, because a directory's row may come after
// the entries inside it.
HRenamePlan::HRenamePlan(const QList<HRenameInfo *> &records, const QList<bool> &taking)
{
    // -1 marks a row without a step; predicted() and reason() rely on it for rows that were not
    // taken.
    m_stepOfRow.assign(size_t(records.size()), -1);
    QHash<QString, qsizetype> dirSteps;   // directory rows by old relative path
    QHash<qsizetype, QStringList> dirNew; // their new relative components
    std::vector<QStringList> newParts;    // of every step, until the parents are checked
    std::vector<QStringList> oldParts;

    for (qsizetype row = 0; row < records.size(); ++row) {
        const HRenameInfo *r = records.at(row);
        // A taking list shorter than records counts as "not taken" for the rows beyond its end.
        if (!r || row >= taking.size() || !taking.at(row))
            continue;
        Step step;
        step.row = row;
        step.isDir = r->kind() == HEntryKind::Dir;
        step.pinned = r->isPinned();
        step.stamp = r->stamp();
        step.outcome = HOutcome::Renamed;

        const QString top = joinPath(r->topPath(), QString());
        const QString oldFull = step.isDir ? joinPath(r->topPath(), r->oldPath())
                                           : joinPath(r->topPath(), r->oldPath(), r->oldName());
        const QString newFull = step.isDir ? joinPath(r->topPath(), r->newPath())
                                           : joinPath(r->topPath(), r->newPath(), r->newName());
        // The prefix ends in exactly one slash, so that "/data/x" is not mistaken for an entry
        // under "/dat". A top directory of "/" already ends in one and gets no second.
        const QString prefix = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
        const QString relOld = oldFull.startsWith(prefix) ? oldFull.mid(prefix.size()) : oldFull;
        step.shown = relOld;

        // Where the entry is now, as the system spells it.
        const QByteArray &native = r->nativePath();
        if (!native.isEmpty()) {
            const qsizetype slash = native.lastIndexOf('/');
            // For an entry directly under the root the last slash is at 0, and cutting there would
            // leave an empty directory name; hence the explicit "/".
            step.dir = slash <= 0 ? QByteArray("/") : native.left(slash);
            step.from = native.mid(slash + 1);
        } else {
            const qsizetype slash = oldFull.lastIndexOf(QLatin1Char('/'));
            step.dir = slash <= 0 ? QByteArray("/") : QFile::encodeName(oldFull.left(slash));
            step.from = QFile::encodeName(oldFull.mid(slash + 1));
        }
        step.depth = int(step.dir.count('/'));

        QStringList o = relOld.split(QLatin1Char('/'));
        QStringList n;
        if (oldFull == newFull) {
            // n stays empty here and the row gets no entry in dirNew. The parent check does not
            // miss it, because it looks up only path components that differ.
            step.outcome = HOutcome::Unchanged;
        } else if (!newFull.startsWith(prefix) || !oldFull.startsWith(prefix)) {
            // Also catches a row for the top directory itself: its full path lacks the prefix's
            // final slash, so it does not start with the prefix.
            step.outcome = HOutcome::Invalid;
            step.reason = QStringLiteral("新名称会使条目离开所在目录");
        } else {
            n = newFull.mid(prefix.size()).split(QLatin1Char('/'));
            QString why;
            // A rename may not change the number of components. The second test catches separators
            // that joinPath trimmed away: a new name "x/" arrives here as "x" and no longer equals
            // newName(). An empty file name makes the path one component shorter, "a/b.txt"
            // becoming "a", and gets the text for an empty name instead.
            if (n.size() != o.size() || (!step.isDir && n.last() != r->newName()))
                why = step.isDir || !r->newName().isEmpty()
                          ? QStringLiteral("新名称会使条目离开所在目录")
                          : QStringLiteral("新名称为空");
            else
                why = invalidName(n.last());
            if (!why.isEmpty()) {
                step.outcome = HOutcome::Invalid;
                step.reason = why;
            } else {
                step.to = QFile::encodeName(n.last());
            }
        }
        m_stepOfRow[size_t(row)] = qsizetype(m_steps.size());
        if (step.isDir) {
            // Directory rows are recorded whatever their outcome, but their new path only when
            // they will be renamed. An entry that counts on a refused directory changing therefore
            // finds no new path below and is refused too.
            dirSteps.insert(relOld, qsizetype(m_steps.size()));
            if (step.outcome == HOutcome::Renamed)
                dirNew.insert(qsizetype(m_steps.size()), n);
        }
        oldParts.push_back(o);
        newParts.push_back(n);
        m_steps.push_back(std::move(step));
    }

    // A directory above may change only as that directory's own row renames it;
    // the entry is then renamed inside the old one, before that one moves.
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        Step &step = m_steps[size_t(s)];
        if (step.outcome != HOutcome::Renamed)
            continue;
        const QStringList &o = oldParts[size_t(s)];
        const QStringList &n = newParts[size_t(s)];
        // Steps still marked Renamed have o and n of equal length, so one index serves both; the
        // last component is the entry's own and is left out. Example: "a/b/x" to "A/B/y" needs the
        // row of "a" to give "A" and the row of "a/b" to give "A/B". If the row of "a/b" gave
        // "a/B" instead, the entry would be refused.
        for (qsizetype k = 0; k + 1 < o.size(); ++k) {
            if (o.at(k) == n.at(k))
                continue;
            const qsizetype parent = dirSteps.value(o.mid(0, k + 1).join(QLatin1Char('/')), -1);
            const QStringList parentNew = dirNew.value(parent);
            if (parent < 0 || parentNew.size() != k + 1 || parentNew != n.mid(0, k + 1)) {
                step.outcome = HOutcome::Invalid;
                step.reason = QStringLiteral("新名称改变了上级目录%1，而该目录不会这样改名")
                                  .arg(quoted(o.mid(0, k + 1).join(QLatin1Char('/'))));
                step.parents.clear();
                break;
            }
            step.parents.push_back(parent);
        }
    }

    // The order matters: checkTargets() sets freedBy and may refuse steps, and propagateRefusals()
    // starts from both.
    checkTargets();
    propagateRefusals();
}

void HRenamePlan::refuse(qsizetype s, HOutcome outcome, const QString &reason)
{
    Step &step = m_steps[size_t(s)];
    step.outcome = outcome;
    step.reason = reason;
}

// Decides for each step still marked Renamed whether its new name is free, becomes free within the
// batch, or is taken. Names are compared as encoded bytes together with their directory. The
// directory is the present one, even if it is itself renamed later, because entries are moved
// before it.
void HRenamePlan::checkTargets()
{
    // Entries that are where they are now; a rename may take one's name only
    // when that one moves away in this batch.
    QHash<QByteArray, qsizetype> sources;
    // Refused and unchanged steps are entered as well: their entries keep their names, and a step
    // that wants such a name must find its holder here so that propagateRefusals() can refuse it.
    sources.reserve(qsizetype(m_steps.size()));
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s)
        sources.insert(key(m_steps[size_t(s)].dir, m_steps[size_t(s)].from), s);

    // Two rows ending on one name: the first in row order keeps it.
    QHash<QByteArray, qsizetype> targets;
    std::vector<qsizetype> onDisk;
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        Step &step = m_steps[size_t(s)];
        if (step.outcome != HOutcome::Renamed)
            continue;
        const QByteArray target = key(step.dir, step.to);
        const auto taken = targets.constFind(target);
        if (taken != targets.cend()) {
            // The loser is settled at once. It gets no second chance if the step that holds the
            // target is itself refused later.
            refuse(s, HOutcome::Conflict,
                   QStringLiteral("与%1的新名称相同，由它改名")
                       .arg(quoted(m_steps[size_t(*taken)].shown)));
            continue;
        }
        targets.insert(target, s);
        const qsizetype holder = sources.value(target, -1);
        if (holder < 0)
            onDisk.push_back(s);
        else if (holder != s)
            step.freedBy = holder; // whether it really moves is settled below
        else
            step.outcome = HOutcome::Unchanged; // two spellings of one name on disk
    }

    // Names held by entries outside the batch: one look per target, relative
    // to its directory, the directories one at a time.
    std::stable_sort(onDisk.begin(), onDisk.end(), [this](qsizetype a, qsizetype b) {
        return m_steps[size_t(a)].dir < m_steps[size_t(b)].dir;
    });
    std::unique_ptr<HDirHandle> handle;
    for (const qsizetype s : onDisk) {
        Step &step = m_steps[size_t(s)];
        if (!handle || handle->path() != step.dir)
            handle = std::make_unique<HDirHandle>(step.dir);
        if (!handle->isOpen())
            continue; // the execution reports why
        HEntryStamp there;
        // A failed look counts as "name not taken" at this stage; the step stays Renamed and the
        // execution finds out.
        if (handle->stampOf(step.to, there) != 0)
            continue;
        HEntryStamp self = step.stamp;
        // A pinned entry is compared by the stamp taken when it was found. Without a pin, the
        // entry now under the old name supplies it, and if that cannot be read the step is left
        // for the execution to judge.
        if (!step.pinned && handle->stampOf(step.from, self) != 0)
            continue;
        if (there.device == self.device && there.inode == self.inode && there.type == self.type) {
            // The same entry under another spelling: a file system that ignores letter case.
            step.throughTemp = true;
            continue;
        }
        refuse(s, HOutcome::Conflict,
               QStringLiteral("已有名为%1的条目，它不在这次改名之列")
                   .arg(quoted(QFile::decodeName(step.to))));
    }
}

// Works through a list of steps that will not move, refusing what depends on each and adding those
// to the list. Only a step still marked Renamed is refused and added, so the loop ends. Example:
// with a to b and b to c, if c is held by an outsider then b stays, and a is refused in turn. A
// pure cycle such as a to b and b to a has no refused member and passes untouched.
void HRenamePlan::propagateRefusals()
{
    // A refusal spreads: the entry stays, so the rename that needed its name
    // cannot happen, nor the one inside a directory that no longer moves.
    std::vector<qsizetype> freeing(m_steps.size(), -1);
    QMultiHash<qsizetype, qsizetype> children;
    std::vector<qsizetype> work;
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        const Step &step = m_steps[size_t(s)];
        if (step.outcome == HOutcome::Renamed) {
            if (step.freedBy >= 0)
                freeing[size_t(step.freedBy)] = s;
            for (const qsizetype p : step.parents)
                children.insert(p, s);
        } else {
            work.push_back(s);
        }
    }
    while (!work.empty()) {
        const qsizetype s = work.back();
        work.pop_back();
        const Step &gone = m_steps[size_t(s)];
        const qsizetype waiting = freeing[size_t(s)];
        if (waiting >= 0 && m_steps[size_t(waiting)].outcome == HOutcome::Renamed) {
            refuse(waiting, HOutcome::Conflict,
                   QStringLiteral("新名称被%1占用，而它不会改名").arg(quoted(gone.shown)));
            work.push_back(waiting);
        }
        for (auto it = children.constFind(s); it != children.cend() && it.key() == s; ++it) {
            if (m_steps[size_t(*it)].outcome != HOutcome::Renamed)
                continue;
            // An entry inside an invalid directory becomes Invalid as well; with any other cause
            // the name clash is passed on as Conflict.
            refuse(*it, gone.outcome == HOutcome::Invalid ? HOutcome::Invalid : HOutcome::Conflict,
                   QStringLiteral("上级目录%1不会改名").arg(quoted(gone.shown)));
            work.push_back(*it);
        }
    }
}

// A row without a step, or beyond the end of the list, reports Preview.
HOutcome HRenamePlan::predicted(qsizetype row) const
{
    const qsizetype s = row < qsizetype(m_stepOfRow.size()) ? m_stepOfRow[size_t(row)] : -1;
    return s < 0 ? HOutcome::Preview : m_steps[size_t(s)].outcome;
}

QString HRenamePlan::reason(qsizetype row) const
{
    const qsizetype s = row < qsizetype(m_stepOfRow.size()) ? m_stepOfRow[size_t(row)] : -1;
    return s < 0 ? QString() : m_steps[size_t(s)].reason;
}

// Everything neither renamed nor unchanged counts as refused, so the three numbers add up to the
// number of steps.
HRenamePlan::Counts HRenamePlan::counts() const
{
    Counts c;
    for (const Step &step : m_steps) {
        if (step.outcome == HOutcome::Renamed)
            ++c.rename;
        else if (step.outcome == HOutcome::Unchanged)
            ++c.unchanged;
        else
            ++c.refused;
    }
    return c;
}

// Carries out the steps predicted as Renamed and returns how many steps ended neither renamed nor
// unchanged, which includes those the plan had already refused. The callback runs only after all
// directories are done, once per step in row order, and may be empty.
int HRenamePlan::execute(const std::function<void(qsizetype, HOutcome, const QString &)> &done)
{
    // Preview means "not handled yet" throughout this method: the chain and cycle passes use it to
    // skip finished steps.
    std::vector<HOutcome> result(m_steps.size(), HOutcome::Preview);
    std::vector<QString> why(m_steps.size());
    const auto finish = [&](qsizetype s, HOutcome outcome, const QString &reason = QString()) {
        result[size_t(s)] = outcome;
        why[size_t(s)] = reason;
    };

    // Children before the directory above them: deeper directories first.
    std::vector<qsizetype> order;
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        const Step &step = m_steps[size_t(s)];
        if (step.outcome == HOutcome::Renamed)
            order.push_back(s);
        else
            finish(s, step.outcome, step.reason);
    }
    // Equal depths are ordered by directory so that the steps of one directory lie side by side;
    // the loop below takes such a run as one group.
    std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
        const Step &x = m_steps[size_t(a)];
        const Step &y = m_steps[size_t(b)];
        if (x.depth != y.depth)
            return x.depth > y.depth;
        return x.dir < y.dir;
    });

    // The step each one frees the name for, within one directory.
    std::vector<qsizetype> frees(m_steps.size(), -1);
    for (const qsizetype s : order) {
        if (m_steps[size_t(s)].freedBy >= 0)
            frees[size_t(m_steps[size_t(s)].freedBy)] = s;
    }

    int tempNumber = 0;
    for (size_t begin = 0; begin < order.size();) {
        size_t end = begin;
        const QByteArray &dir = m_steps[size_t(order[begin])].dir;
        while (end < order.size() && m_steps[size_t(order[end])].dir == dir)
            ++end;
        const HDirHandle handle(dir);

        // One rename: the pin first, so that only the entry that was found moves.
        const auto move = [&](qsizetype s, const QByteArray &from, const QByteArray &to,
                              bool checkPin) -> int {
            const Step &step = m_steps[size_t(s)];
            if (!handle.isOpen())
                return ENOENT;
            if (checkPin && step.pinned) {
                HEntryStamp now;
                const int error = handle.stampOf(from, now);
                if (error != 0)
                    return error;
                if (now.device != step.stamp.device || now.inode != step.stamp.inode ||
                    now.type != step.stamp.type)
                    return -1;
            }
            return handle.renameNoReplace(from, to, step.isDir);
        };
        const auto failText = [](int error) {
            return error == -1 ? QStringLiteral("条目已被移动或替换")
                               : HFileSystem::errorText(error);
        };
        // A short name of our own in the same directory, never one that exists.
        const auto toTemp = [&](qsizetype s, QByteArray &temp) -> int {
            for (int tries = 0; tries < 1000; ++tries) {
                temp = ".zelvane-" + QByteArray::number(++tempNumber);
                const int error = move(s, m_steps[size_t(s)].from, temp, true);
                if (error != EEXIST)
                    return error;
            }
            return EEXIST;
        };
        // Marks the rest of a chain that waited for s's name as failed, untouched.
        const auto failChain = [&](qsizetype s, const QString &reason) {
            for (qsizetype w = frees[size_t(s)]; w >= 0 && result[size_t(w)] == HOutcome::Preview;
                 w = frees[size_t(w)])
                finish(w, HOutcome::Failed, QStringLiteral("新名称未能腾出：%1").arg(reason));
        };

        // Chains first: each starts where the target is free and ends at the
        // step whose name nobody wanted.
        for (size_t i = begin; i < end; ++i) {
            const qsizetype head = order[i];
            const Step &step = m_steps[size_t(head)];
            // A step that waits for another's name is not a head; it is reached through frees once
            // that name is free. For a to b, b to c, the walk starts at b to c and then does a to
            // b.
            if (step.freedBy >= 0 || result[size_t(head)] != HOutcome::Preview)
                continue;
            for (qsizetype s = head; s >= 0 && result[size_t(s)] == HOutcome::Preview;
                 s = frees[size_t(s)]) {
                const Step &current = m_steps[size_t(s)];
                int error = 0;
                if (current.throughTemp) {
                    QByteArray temp;
                    error = toTemp(s, temp);
                    if (error == 0) {
                        error = move(s, temp, current.to, false);
                        // The entry goes back to its old name if the second half fails; the error
                        // reported remains the one that stopped the rename.
                        if (error != 0)
                            move(s, temp, current.from, false);
                    }
                } else {
                    error = move(s, current.from, current.to, true);
                }
                if (error != 0) {
                    finish(s, HOutcome::Failed, failText(error));
                    failChain(s, failText(error));
                    break;
                }
                finish(s, HOutcome::Renamed);
            }
        }

        // What is left are cycles: the first one steps aside under a temporary
        // name, the others follow round, and it takes the last freed name.
        for (size_t i = begin; i < end; ++i) {
            const qsizetype first = order[i];
            if (result[size_t(first)] != HOutcome::Preview)
                continue;
            // Collects the cycle in the order in which names become free. For a to b, b to c, c to
            // a, starting at a: a steps aside, c takes a, b takes c, and the first entry finally
            // takes b.
            std::vector<qsizetype> cycle{first};
            for (qsizetype s = frees[size_t(first)]; s >= 0 && s != first; s = frees[size_t(s)])
                cycle.push_back(s);
            QByteArray temp;
            int error = toTemp(first, temp);
            std::vector<qsizetype> moved;
            qsizetype failedAt = first;
            if (error == 0) {
                for (size_t k = 1; k < cycle.size() && error == 0; ++k) {
                    // Set before each move, so that after a failure it names the step that failed
                    // and the others can point to it in their messages.
                    failedAt = cycle[k];
                    error = move(cycle[k], m_steps[size_t(cycle[k])].from,
                                 m_steps[size_t(cycle[k])].to, true);
                    if (error == 0)
                        moved.push_back(cycle[k]);
                }
                if (error == 0) {
                    failedAt = first;
                    error = move(first, temp, m_steps[size_t(first)].to, false);
                }
            }
            if (error == 0) {
                for (const qsizetype s : cycle)
                    finish(s, HOutcome::Renamed);
                continue;
            }
            // Back as it was, last step first: no entry stays under a temporary name.
            for (auto it = moved.rbegin(); it != moved.rend(); ++it)
                move(*it, m_steps[size_t(*it)].to, m_steps[size_t(*it)].from, false);
            // The first entry must return if it had stepped aside, which is so in two cases:
            // another member failed, or all others moved and its own last move failed. When
            // stepping aside itself failed, failedAt is first and moved is empty; as a cycle has
            // at least two members, neither branch runs.
            if (!temp.isEmpty() && failedAt != first)
                move(first, temp, m_steps[size_t(first)].from, false);
            else if (!temp.isEmpty() && moved.size() + 1 == cycle.size())
                move(first, temp, m_steps[size_t(first)].from, false);
            const QString text = failText(error);
            for (const qsizetype s : cycle) {
                finish(s, HOutcome::Failed,
                       s == failedAt ? text
                                     : QStringLiteral("循环改名中%1失败（%2），已还原")
                                           .arg(quoted(m_steps[size_t(failedAt)].shown), text));
            }
        }
        begin = end;
    }

    int notAsPlanned = 0;
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        const HOutcome outcome = result[size_t(s)];
        // The comparison adds 1 or 0.
        notAsPlanned += outcome != HOutcome::Renamed && outcome != HOutcome::Unchanged;
        if (done)
            done(m_steps[size_t(s)].row, outcome, why[size_t(s)]);
    }
    return notAsPlanned;
}
