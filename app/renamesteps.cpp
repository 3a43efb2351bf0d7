/*
 * Works out a preview's plan on its snapshot and later carries that plan out. PreviewStep::run
 * fills the shared job's plan, remarks and notes. ExecuteStep::run takes the plan from the same
 * kind of job, so the preview must have finished first; it gathers outcomes through a callback and
 * derives from them where entries went.
 */
#include "app/renamesteps.h"

#include "engine/chain/hbaserule.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"

void PreviewStep::run() const
{
    const QList<HRenameInfo *> &records = m_job->snapshot.records();
    HRecordMoves::settle(m_job->pending, records, nullptr);
    m_job->plan.emplace(
        HRun::preview(m_job->rules.rules(), records, m_job->visible, &m_job->remarks));
    // Counts rows per note, leaving out those predicted as Preview: two other rows with the same
    // note give it 2.
    for (qsizetype row = 0; row < records.size(); ++row) {
        const HRenameInfo *record = records.at(row);
        if (record && !record->note().isEmpty() &&
            m_job->plan->predicted(row) != HOutcome::Preview)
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
    // Where the records' entries went, worked out here on the snapshot.
    std::vector<qsizetype> renamed;
    // If rows 0 and 2 report Renamed and row 1 another outcome, renamed is {0, 2}.
    for (const auto &[row, outcome, why] : result.outcomes) {
        if (outcome == HOutcome::Renamed)
            renamed.push_back(row);
    }
    HRun::showWhereEntriesWent(m_preview->snapshot.records(), *m_preview->plan, renamed);
    result.moved = HRecordMoves::prepareExecuted(m_preview->snapshot.records(), renamed,
                                                 result.journal.rows);
    return result;
}
