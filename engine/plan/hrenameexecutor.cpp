#include "engine/plan/hrenameexecutor.h"

#include <cerrno>

#include "engine/journal/hjournal.h"
#include "engine/run/htask.h"

namespace {

// move()'s answer when the name leads to another entry than the one found.
constexpr int kNotTheEntry = -1;

QString failText(int error)
{
    return error == kNotTheEntry ? QStringLiteral("条目已被移动或替换")
                                 : HFileSystem::errorText(error);
}

} // namespace

HRenameExecutor::HRenameExecutor(const std::vector<HRenameStep> &steps,
                                 const std::vector<QByteArray> &dirs,
                                 const HRenameSchedule &schedule)
    : m_steps(steps), m_dirs(dirs), m_schedule(schedule),
      m_outcome(steps.size(), HOutcome::Preview), m_why(steps.size())
{
    for (qsizetype s = 0; s < qsizetype(steps.size()); ++s) {
        const HRenameStep &step = steps[size_t(s)];
        if (step.outcome != HOutcome::Renamed)
            finish(s, step.outcome, step.reason);
    }
}

void HRenameExecutor::run(HJournal &journal)
{
    m_journal = &journal;
    const std::vector<qsizetype> &run = m_schedule.run();
    HTask::begin(HTaskStep::Execute, qsizetype(run.size()));
    for (const Group &group : m_schedule.groups()) {
        // Between two groups no entry is under a temporary name: a stop here
        // leaves every entry under its old or its new name.
        if (m_stopped || HTask::stopRequested()) {
            m_stopped = true;
            for (size_t k = group.begin; k < group.end; ++k)
                finish(run[k], HOutcome::Cancelled);
            continue;
        }
        // A journal that no longer takes marks (a full disk) would not tell
        // the rest: stop here, where the journal on disk still undoes all.
        if (!journal.writeFailure().isEmpty()) {
            for (size_t k = group.begin; k < group.end; ++k)
                finish(run[k], HOutcome::Failed,
                       QStringLiteral("%1，其余的改名已停止").arg(journal.writeFailure()));
            continue;
        }
        const QByteArray &dir = m_dirs[size_t(m_steps[size_t(run[group.begin])].dir)];
        if (!m_handle || m_handle->path() != dir)
            m_handle = std::make_unique<HDirHandle>(dir);
        if (group.cycle)
            runCycle(group);
        else
            runChain(group);
        HTask::advance(qsizetype(group.end - group.begin));
    }
}

void HRenameExecutor::failAll(const QString &reason)
{
    for (const qsizetype s : m_schedule.run())
        finish(s, HOutcome::Failed, reason);
}

void HRenameExecutor::runChain(const Group &group)
{
    const std::vector<qsizetype> &run = m_schedule.run();
    for (size_t k = group.begin; k < group.end; ++k) {
        const qsizetype s = run[k];
        const int error = renameInChain(s);
        if (error != 0) {
            // The rest of the chain waited for this name: failed, untouched.
            finish(s, HOutcome::Failed, failText(error));
            for (size_t w = k + 1; w < group.end; ++w)
                finish(run[w], HOutcome::Failed,
                       QStringLiteral("新名称未能腾出：%1").arg(failText(error)));
            return;
        }
        renamed(s);
    }
}

// Straight to the new name, or, where that names this very entry in another
// letter case, through the temporary name and back from it on failure.
int HRenameExecutor::renameInChain(qsizetype s)
{
    const HRenameStep &step = m_steps[size_t(s)];
    if (!step.throughTemp)
        return move(s, step.from, step.to, true);
    const QByteArray &temp = m_schedule.temp(s);
    int error = toTemp(s);
    if (error == 0) {
        error = move(s, temp, step.to, false);
        if (error != 0)
            move(s, temp, step.from, false);
    }
    return error;
}

// The first one steps aside under a temporary name, the others follow
// round, and it takes the last freed name.
void HRenameExecutor::runCycle(const Group &group)
{
    const std::vector<qsizetype> &run = m_schedule.run();
    const qsizetype first = run[group.begin];
    std::vector<qsizetype> moved;
    qsizetype failedAt = first;
    int error = toTemp(first);
    const bool isAside = error == 0;
    if (isAside)
        error = followRound(group, moved, failedAt);
    if (error != 0) {
        takeBack(group, moved, isAside, failedAt, error);
        return;
    }
    for (size_t k = group.begin + 1; k < group.end; ++k)
        renamed(run[k]);
    renamed(first);
}

// The steps after the first, each into the name the one before freed, then
// the first one from aside: 0, or the error, with the step that met it.
int HRenameExecutor::followRound(const Group &group, std::vector<qsizetype> &moved,
                                 qsizetype &failedAt)
{
    const std::vector<qsizetype> &run = m_schedule.run();
    for (size_t k = group.begin + 1; k < group.end; ++k) {
        const qsizetype s = run[k];
        failedAt = s;
        const int error = move(s, m_steps[size_t(s)].from, m_steps[size_t(s)].to, true);
        if (error != 0)
            return error;
        moved.push_back(s);
    }
    const qsizetype first = run[group.begin];
    failedAt = first;
    return move(first, m_schedule.temp(first), m_steps[size_t(first)].to, false);
}

// Back as it was, last step first: no entry stays under a temporary name.
void HRenameExecutor::takeBack(const Group &group, const std::vector<qsizetype> &moved,
                               bool isAside, qsizetype failedAt, int error)
{
    const std::vector<qsizetype> &run = m_schedule.run();
    const qsizetype first = run[group.begin];
    for (auto it = moved.rbegin(); it != moved.rend(); ++it)
        move(*it, m_steps[size_t(*it)].to, m_steps[size_t(*it)].from, false);
    if (isAside)
        move(first, m_schedule.temp(first), m_steps[size_t(first)].from, false);
    const QString text = failText(error);
    const QString undone = QStringLiteral("循环改名中%1失败（%2），已还原")
                               .arg(quotedInReason(m_steps[size_t(failedAt)].shown()), text);
    for (size_t k = group.begin; k < group.end; ++k) {
        const qsizetype s = run[k];
        finish(s, HOutcome::Failed, s == failedAt ? text : undone);
    }
}

int HRenameExecutor::toTemp(qsizetype s)
{
    const int error = move(s, m_steps[size_t(s)].from, m_schedule.temp(s), true);
    if (error == 0)
        HJournal::testPoint(HJournal::TestPoint::UnderTempName);
    return error;
}

// One rename: the pin first, so that only the entry that was found moves.
int HRenameExecutor::move(qsizetype s, const QByteArray &from, const QByteArray &to, bool checkPin)
{
    HJournal::testPoint(HJournal::TestPoint::BeforeRename);
    const HRenameStep &step = m_steps[size_t(s)];
    if (!m_handle->isOpen())
        return ENOENT;
    if (to.isEmpty())
        return EEXIST; // no temporary name was free
    if (checkPin && step.pinned) {
        HEntryStamp now;
        const int error = m_handle->stampOf(from, now);
        if (error != 0)
            return error;
        if (!now.sameEntry(m_schedule.stamp(s)))
            return kNotTheEntry;
    }
    return m_handle->renameNoReplace(from, to, step.isDir);
}

void HRenameExecutor::finish(qsizetype s, HOutcome outcome, const QString &reason)
{
    m_outcome[size_t(s)] = outcome;
    m_why[size_t(s)] = reason;
}

void HRenameExecutor::renamed(qsizetype s)
{
    finish(s, HOutcome::Renamed);
    m_journal->markDone(m_schedule.journalIndex(s));
}
