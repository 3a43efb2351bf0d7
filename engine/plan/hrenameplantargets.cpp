#include "engine/plan/hrenameplan.h"

#include <QHash>
#include <QMultiHash>

#include "engine/record/hrelativepath.h"

// Per directory: the entries that are where they are now, and the names the
// renames want. A rename may take an entry's name only when that entry moves
// away in this batch.
void HRenamePlan::checkTargets()
{
    NamesByDir sources(m_dirs.size());
    NamesByDir targets(m_dirs.size());
    // A file system that ignores letter case holds one of "A.jpg" and "a.JPG".
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        const Step &step = m_steps[size_t(s)];
        sources[size_t(step.dir)].insert(m_rules[size_t(step.dir)].key(step.from), s);
    }
    const std::vector<bool> lookOnDisk = claimTargets(sources, targets);
    for (size_t d = 0; d < m_dirs.size(); ++d) {
        if (lookOnDisk[d])
            checkOnDisk(d, targets[d], sources[d]);
    }
}

// Two rows ending on one name: the first in row order keeps it. A name an
// entry of the batch holds is freed by that entry's rename; whether it really
// moves is settled later. Returns the directories where a wanted name must be
// looked for on disk.
std::vector<bool> HRenamePlan::claimTargets(const NamesByDir &sources, NamesByDir &targets)
{
    std::vector<bool> lookOnDisk(m_dirs.size(), false);
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        Step &step = m_steps[size_t(s)];
        if (step.outcome != HOutcome::Renamed)
            continue;
        const HNameRules &rules = m_rules[size_t(step.dir)];
        const QByteArray key = rules.key(step.to);
        QHash<QByteArray, qsizetype> &wanted = targets[size_t(step.dir)];
        const auto taken = wanted.constFind(key);
        if (taken != wanted.cend()) {
            refuse(s, HOutcome::Conflict,
                   QStringLiteral("与%1的新名称相同，由它改名").arg(quotedInReason(shown(*taken))));
            continue;
        }
        wanted.insert(key, s);
        const qsizetype holder = sources[size_t(step.dir)].value(key, -1);
        if (holder < 0) {
            lookOnDisk[size_t(step.dir)] = true;
        } else if (holder != s) {
            step.freedBy = holder;
        } else if (step.to != step.from) {
            // Its own name in another letter case: the system may take the
            // rename for one that changes nothing.
            step.caseOnly = true;
            step.throughTemp = true;
        } else {
            step.outcome = HOutcome::Unchanged; // two spellings of one name on disk
        }
    }
    return lookOnDisk;
}

// Names held by entries outside the batch: the directory listed once, rather
// than a look at every target.
void HRenamePlan::checkOnDisk(size_t dir, const QHash<QByteArray, qsizetype> &wanted,
                              const QHash<QByteArray, qsizetype> &present)
{
    const HDirHandle handle(m_dirs[dir]);
    const HNameRules &rules = m_rules[dir];
    // A name the listing spells as wanted is another entry, even one with the
    // entry's own inode: a second hard link, which a rename cannot replace.
    handle.forEachName([&](const QByteArray &name, quint64) {
        const QByteArray key = rules.key(name);
        const auto it = wanted.constFind(key);
        if (it != wanted.cend() && !present.contains(key) &&
            m_steps[size_t(*it)].outcome == HOutcome::Renamed)
            refuseHeld(*it);
    });
    if (rules.ignoresCase)
        return;
    // A file system that ignores letter case unknown to the rules (ext4's
    // casefold) finds a name the listing spells otherwise: those few are looked up.
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        Step &step = m_steps[size_t(*it)];
        if (!step.caseOnly || step.throughTemp || step.outcome != HOutcome::Renamed ||
            present.contains(step.to))
            continue;
        HEntryStamp there;
        if (handle.stampOf(step.to, there) != 0)
            continue;
        if (step.pinned && there.inode == step.stamp.inode)
            step.throughTemp = true; // the entry itself, spelt otherwise
        else
            refuseHeld(*it);
    }
}

// What the directory's file system refuses: the rename of a directory another
// one is mounted on (EBUSY), names it cannot hold. The preview says so rather
// than promise them.
void HRenamePlan::checkFileSystems()
{
    m_rules.assign(m_dirs.size(), HNameRules());
    std::vector<bool> known(m_dirs.size(), false);
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        const Step &step = m_steps[size_t(s)];
        if (step.outcome != HOutcome::Renamed)
            continue;
        const size_t d = size_t(step.dir);
        if (!known[d]) {
            known[d] = true;
            m_rules[d] = HFileSystem::nameRulesOf(m_dirs[d]);
        }
        if (step.isDir && HDirHandle(m_dirs[d]).isMountPoint(step.from)) {
            refuse(s, HOutcome::Invalid, QStringLiteral("是挂载点"));
            continue;
        }
        if (step.isDir && m_rules[d].dirsStay) {
            refuse(s, HOutcome::Invalid,
                   QStringLiteral("该文件系统无法保证给目录改名时不覆盖已有条目"));
            continue;
        }
        // FAT, exFAT and NTFS count UTF-16 units; the others bytes.
        QString why = m_rules[d].refusal(HFileSystem::decodeName(step.to));
        if (why.isEmpty() && m_rules[d].maxUnits == 0 && step.to.size() > HFileSystem::nameMax())
            why = QStringLiteral("新名称超过文件系统允许的长度（%1 字节）")
                      .arg(HFileSystem::nameMax());
        if (!why.isEmpty())
            refuse(s, HOutcome::Invalid, why);
    }
}

void HRenamePlan::refuseHeld(qsizetype s)
{
    const Step &step = m_steps[size_t(s)];
    refuse(s, HOutcome::Conflict,
           QStringLiteral("已有名为%1的条目，它不在这次改名之列")
               .arg(quotedInReason(HFileSystem::decodeName(step.to))));
}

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
                   QStringLiteral("新名称被%1占用，而它不会改名").arg(quotedInReason(shown(s))));
            work.push_back(waiting);
        }
        for (auto it = children.constFind(s); it != children.cend() && it.key() == s; ++it) {
            if (m_steps[size_t(*it)].outcome != HOutcome::Renamed)
                continue;
            refuse(*it, gone.outcome == HOutcome::Invalid ? HOutcome::Invalid : HOutcome::Conflict,
                   QStringLiteral("上级目录%1不会改名").arg(quotedInReason(shown(s))));
            work.push_back(*it);
        }
    }
}
