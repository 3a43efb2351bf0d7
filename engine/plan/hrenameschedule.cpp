#include "engine/plan/hrenameschedule.h"

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// A short name of our own in the directory, never one that exists or that a
// step of this batch will take; empty when none was found.
QByteArray freeTempName(const HDirHandle &handle, QSet<QByteArray> &wanted, int &tempNumber)
{
    for (int tries = 0; tries < 1000; ++tries) {
        QByteArray name = ".zelvane-" + QByteArray::number(++tempNumber);
        HEntryStamp there;
        if (!wanted.contains(name) && handle.stampOf(name, there) == ENOENT) {
            wanted.insert(name);
            return name;
        }
    }
    return QByteArray();
}

} // namespace

HRenameSchedule::HRenameSchedule(const std::vector<HRenameStep> &steps,
                                 const std::vector<QByteArray> &dirs, const std::vector<int> &depth)
    : m_steps(steps), m_temp(steps.size()), m_stamp(steps.size()), m_journalIndex(steps.size(), -1)
{
    const std::vector<qsizetype> order = deepestFirst(depth);
    const std::vector<qsizetype> frees = whatEachFrees(order);
    m_run.reserve(order.size());
    std::vector<char> placed(steps.size(), 0);
    int tempNumber = 0;
    for (size_t begin = 0; begin < order.size();) {
        const int dirIndex = steps[size_t(order[begin])].dir;
        size_t end = begin;
        while (end < order.size() && steps[size_t(order[end])].dir == dirIndex)
            ++end;
        const DirSteps dir{order, begin, end};
        const size_t firstGroup = m_groups.size();
        addChains(dir, frees, placed);
        addCycles(dir, frees, placed);
        nameAndStamp(dirs[size_t(dirIndex)], dir, firstGroup, tempNumber);
        begin = end;
    }
    orderJournal();
}

// The steps that rename, children before the directory above them: deeper
// directories first, each directory's steps together.
std::vector<qsizetype> HRenameSchedule::deepestFirst(const std::vector<int> &depth) const
{
    std::vector<qsizetype> order;
    for (qsizetype s = 0; s < qsizetype(m_steps.size()); ++s) {
        if (m_steps[size_t(s)].outcome == HOutcome::Renamed)
            order.push_back(s);
    }
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const HRenameStep &x = m_steps[size_t(a)];
        const HRenameStep &y = m_steps[size_t(b)];
        const int xd = depth[size_t(x.dir)];
        const int yd = depth[size_t(y.dir)];
        if (xd != yd)
            return xd > yd;
        return x.dir < y.dir;
    });
    return order;
}

// The step each one frees the name for, within one directory.
std::vector<qsizetype> HRenameSchedule::whatEachFrees(const std::vector<qsizetype> &order) const
{
    std::vector<qsizetype> frees(m_steps.size(), -1);
    for (const qsizetype s : order) {
        if (m_steps[size_t(s)].freedBy >= 0)
            frees[size_t(m_steps[size_t(s)].freedBy)] = s;
    }
    return frees;
}

void HRenameSchedule::addChains(const DirSteps &dir, const std::vector<qsizetype> &frees,
                                std::vector<char> &placed)
{
    for (size_t i = dir.begin; i < dir.end; ++i) {
        const qsizetype head = dir.order[i];
        if (m_steps[size_t(head)].freedBy >= 0 || placed[size_t(head)])
            continue;
        Group group{false, m_run.size(), 0};
        for (qsizetype s = head; s >= 0 && !placed[size_t(s)]; s = frees[size_t(s)]) {
            placed[size_t(s)] = 1;
            m_run.push_back(s);
        }
        group.end = m_run.size();
        m_groups.push_back(group);
    }
}

void HRenameSchedule::addCycles(const DirSteps &dir, const std::vector<qsizetype> &frees,
                                std::vector<char> &placed)
{
    for (size_t i = dir.begin; i < dir.end; ++i) {
        const qsizetype first = dir.order[i];
        if (placed[size_t(first)])
            continue;
        Group group{true, m_run.size(), 0};
        placed[size_t(first)] = 1;
        m_run.push_back(first);
        for (qsizetype s = frees[size_t(first)]; s >= 0 && s != first; s = frees[size_t(s)]) {
            placed[size_t(s)] = 1;
            m_run.push_back(s);
        }
        group.end = m_run.size();
        m_groups.push_back(group);
    }
}

// Temporary names, and each entry's identity with its birth time, which no
// listing tells: one look each, in the directory opened once.
void HRenameSchedule::nameAndStamp(const QByteArray &path, const DirSteps &dir, size_t firstGroup,
                                   int &tempNumber)
{
    if (firstGroup == m_groups.size())
        return; // nothing to rename here
    const HDirHandle handle(path);
    QSet<QByteArray> wanted; // the new names, once a temporary name is needed
    for (size_t g = firstGroup; g < m_groups.size(); ++g) {
        for (size_t k = m_groups[g].begin; k < m_groups[g].end; ++k) {
            const qsizetype s = m_run[k];
            const HRenameStep &step = m_steps[size_t(s)];
            const bool aside = step.throughTemp || (m_groups[g].cycle && k == m_groups[g].begin);
            if (aside && wanted.isEmpty()) {
                for (size_t i = dir.begin; i < dir.end; ++i)
                    wanted.insert(m_steps[size_t(dir.order[i])].to);
            }
            // The listing tells no birth time: looked up now, for the journal
            // and the pin checks, where it is still the entry that was found.
            HEntryStamp now;
            if (!step.pinned)
                handle.stampOf(step.from, m_stamp[size_t(s)]);
            else if (handle.stampOf(step.from, now) == 0 && now.sameEntry(step.stamp))
                m_stamp[size_t(s)] = now;
            else
                m_stamp[size_t(s)] = step.stamp;
            if (aside)
                m_temp[size_t(s)] = freeTempName(handle, wanted, tempNumber);
        }
    }
}

void HRenameSchedule::orderJournal()
{
    m_journalOrder.reserve(m_run.size());
    const auto add = [this](qsizetype s) {
        m_journalIndex[size_t(s)] = qsizetype(m_journalOrder.size());
        m_journalOrder.push_back(s);
    };
    for (const Group &group : m_groups) {
        for (size_t k = group.begin + (group.cycle ? 1 : 0); k < group.end; ++k)
            add(m_run[k]);
        if (group.cycle)
            add(m_run[group.begin]);
    }
}
