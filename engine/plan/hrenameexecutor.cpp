#include "engine/plan/hrenameexecutor.h"

#include <algorithm>
#include <cerrno>

#include "engine/journal/hjournal.h"
#include "engine/plan/hpinnedrename.h"
#include "engine/run/htask.h"

namespace {

QString failText(int error, const QByteArray &from, const QByteArray &to)
{
    return HPinnedRename::failText(error, from, to);
}

// What a row adds when its entry could not go back from `at` to `back`.
QString notBack(int error, const QByteArray &at, const QByteArray &back)
{
    // Unless the system refused, the entry is no longer at `at`: where it
    // is, nobody knows.
    if (error <= 0 || error == ENOENT)
        return QStringLiteral("未能改回%1：%2")
            .arg(HPinnedRename::quoted(back), failText(error, at, back));
    return QStringLiteral("未能改回%1（%2），条目留在%3")
        .arg(HPinnedRename::quoted(back), failText(error, at, back), HPinnedRename::quoted(at));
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
        QString why;
        const int error = renameInChain(s, why);
        if (error != 0) {
            // The rest of the chain waited for this name: failed, untouched.
            finish(s, HOutcome::Failed, why);
            const HRenameStep &step = m_steps[size_t(s)];
            for (size_t w = k + 1; w < group.end; ++w)
                finish(
                    run[w], HOutcome::Failed,
                    QStringLiteral("新名称未能腾出：%1").arg(failText(error, step.from, step.to)));
            return;
        }
        renamed(s);
    }
}

// Straight to the new name, or, where that names this very entry in another
// letter case, through the temporary name and back from it on failure.
int HRenameExecutor::renameInChain(qsizetype s, QString &why)
{
    const HRenameStep &step = m_steps[size_t(s)];
    if (!step.throughTemp) {
        const int error = move(s, step.from, step.to);
        if (error != 0)
            why = failText(error, step.from, step.to);
        return error;
    }
    const QByteArray &temp = m_schedule.temp(s);
    int error = toTemp(s);
    if (error != 0) {
        why = failText(error, step.from, temp);
        return error;
    }
    error = move(s, temp, step.to);
    if (error != 0) {
        why = failText(error, temp, step.to);
        const int back = move(s, temp, step.from);
        if (back != 0)
            why += QStringLiteral("；") + notBack(back, temp, step.from);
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
    QString why;
    if (error != 0)
        why = failText(error, m_steps[size_t(first)].from, m_schedule.temp(first));
    const bool isAside = error == 0;
    if (isAside)
        error = followRound(group, moved, failedAt, why);
    if (error != 0) {
        takeBack(group, moved, isAside, failedAt, why);
        return;
    }
    for (size_t k = group.begin + 1; k < group.end; ++k)
        renamed(run[k]);
    renamed(first);
}

// The steps after the first, each into the name the one before freed, then
// the first one from aside: 0, or the error, with the step that met it.
int HRenameExecutor::followRound(const Group &group, std::vector<qsizetype> &moved,
                                 qsizetype &failedAt, QString &why)
{
    const std::vector<qsizetype> &run = m_schedule.run();
    for (size_t k = group.begin + 1; k < group.end; ++k) {
        const qsizetype s = run[k];
        failedAt = s;
        const HRenameStep &step = m_steps[size_t(s)];
        const int error = move(s, step.from, step.to);
        if (error != 0) {
            why = failText(error, step.from, step.to);
            return error;
        }
        moved.push_back(s);
    }
    const qsizetype first = run[group.begin];
    failedAt = first;
    const QByteArray &temp = m_schedule.temp(first);
    const int error = move(first, temp, m_steps[size_t(first)].to);
    if (error != 0)
        why = failText(error, temp, m_steps[size_t(first)].to);
    return error;
}

// Back as it was, last step first, so that no entry stays under a temporary
// name; one that cannot go back says where it stayed.
void HRenameExecutor::takeBack(const Group &group, const std::vector<qsizetype> &moved,
                               bool isAside, qsizetype failedAt, const QString &text)
{
    const std::vector<qsizetype> &run = m_schedule.run();
    const qsizetype first = run[group.begin];
    std::vector<std::pair<qsizetype, QString>> stayed;
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        const HRenameStep &step = m_steps[size_t(*it)];
        const int back = move(*it, step.to, step.from);
        if (back != 0)
            stayed.emplace_back(*it, notBack(back, step.to, step.from));
    }
    if (isAside) {
        const HRenameStep &step = m_steps[size_t(first)];
        const QByteArray &temp = m_schedule.temp(first);
        const int back = move(first, temp, step.from);
        // Rather its new name than hidden under the temporary one.
        if (back > 0 && back != ENOENT && move(first, temp, step.to) == 0)
            stayed.emplace_back(first, notBack(back, step.to, step.from));
        else if (back != 0)
            stayed.emplace_back(first, notBack(back, temp, step.from));
    }
    const QString cause = QStringLiteral("循环改名中%1失败（%2）")
                              .arg(quotedInReason(m_steps[size_t(failedAt)].shown()), text);
    for (size_t k = group.begin; k < group.end; ++k) {
        const qsizetype s = run[k];
        const auto where = std::find_if(stayed.cbegin(), stayed.cend(),
                                        [s](const auto &one) { return one.first == s; });
        if (where != stayed.cend())
            finish(s, HOutcome::Failed,
                   (s == failedAt ? text : cause) + QStringLiteral("，") + where->second);
        else
            finish(s, HOutcome::Failed, s == failedAt ? text : cause + QStringLiteral("，已还原"));
    }
}

int HRenameExecutor::toTemp(qsizetype s)
{
    const int error = move(s, m_steps[size_t(s)].from, m_schedule.temp(s));
    if (error == 0)
        HJournal::testPoint(HJournal::TestPoint::UnderTempName);
    return error;
}

// Every rename, forward or back, moves only the entry the plan found and
// makes sure that entry is what now has the name.
int HRenameExecutor::move(qsizetype s, const QByteArray &from, const QByteArray &to)
{
    HJournal::testPoint(HJournal::TestPoint::BeforeRename);
    if (!m_handle->isOpen())
        return ENOENT;
    if (to.isEmpty())
        return EEXIST; // no temporary name was free
    // A step neither pinned by the search nor found when scheduled has no
    // identity to hold it to.
    const HEntryStamp &stamp = m_schedule.stamp(s);
    return HPinnedRename::rename(*m_handle, from, to, m_steps[size_t(s)].isDir,
                                 stamp.type != 0 ? &stamp : nullptr);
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
