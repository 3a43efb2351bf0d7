#include "app/renamesteps.h"

#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulemgr.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"

void PreviewStep::run() const
{
    RecordCopies &copies = m_job->copies;
    HRecordMoves::settle(m_job->pending, copies.pointers, &copies.changed);
    HRuleMgr mgr;
    QList<HBaseRule *> rules;
    for (const auto &rule : m_job->rules)
        rules.append(rule.get());
    m_job->plan.emplace(HRun::preview(mgr, rules, copies.pointers, m_job->visible));
    for (qsizetype row = 0; row < copies.pointers.size(); ++row) {
        const HRenameInfo *record = copies.pointers.at(row);
        if (record && !record->note().isEmpty() && m_job->plan->predicted(row) != HOutcome::Preview)
            ++m_job->notes[record->note()];
    }
}

int ExecutionResult::count(HOutcome outcome) const
{
    int n = 0;
    for (const auto &[row, done, why] : outcomes)
        n += done == outcome;
    return n;
}

ExecutionResult ExecuteStep::run() const
{
    ExecutionResult result;
    m_preview->plan->execute(
        [&result](qsizetype row, HOutcome outcome, const QString &why) {
            result.outcomes.emplace_back(row, outcome, why);
        },
        &result.journal);
    // Where the records' entries went, worked out here on the copies.
    std::vector<qsizetype> renamed;
    for (const auto &[row, outcome, why] : result.outcomes) {
        if (outcome == HOutcome::Renamed)
            renamed.push_back(row);
    }
    HRun::showWhereEntriesWent(m_preview->copies.pointers, *m_preview->plan, renamed);
    result.moved =
        HRecordMoves::prepareExecuted(m_preview->copies.pointers, renamed, result.journal.rows);
    return result;
}
