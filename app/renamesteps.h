#ifndef ZELVANE_APP_RENAMESTEPS_H
#define ZELVANE_APP_RENAMESTEPS_H

#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "app/recordsnapshot.h"
#include "engine/chain/hbaserule.h"
#include "engine/chain/hchain.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/houtcome.h"
#include "engine/run/hrecordmoves.h"

// What a step did to each row (or journal step), gathered on the step's
// thread and shown once it ended.
using Outcomes = std::vector<std::tuple<qsizetype, HOutcome, QString>>;

// A preview of the rows as they were when it started, on a snapshot of their
// records and copies of the rules, so that the user may edit both while it
// runs. The execution carries out its plan, which refers to the snapshot.
struct PreviewResult
{
    explicit PreviewResult(RecordSnapshot taken) : snapshot(std::move(taken)) {}

    // The state of the rules and rows it stands for.
    quint64 generation = 0;
    RecordSnapshot snapshot;
    // Where the last execution put the entries: the snapshot settles there first.
    HPathMoves<QByteArray> pending;
    QList<bool> visible;
    HChain rules;
    std::vector<HBaseRule *> originals; // the rule list's, copy for copy
    // What each rule's run found that its description tells.
    QStringList remarks;
    std::optional<HRenamePlan> plan;
    // What rules lacked for rows taking part ("没有拍摄时间"), and for how many.
    QMap<QString, int> notes;
    bool executed = false;
};

// The chain and the plan of the rows (HRun::preview), on the step's thread.
class PreviewStep
{
public:
    explicit PreviewStep(std::shared_ptr<PreviewResult> job) : m_job(std::move(job)) {}
    void run() const;

private:
    std::shared_ptr<PreviewResult> m_job;
};

// What an execution did.
struct ExecutionResult
{
    Outcomes outcomes;
    HExecuted journal;
    // Where the records' entries went.
    HRecordMoves::Execution moved;
    int count(HOutcome outcome) const;
};

// Carries out a preview's plan, on the step's thread.
class ExecuteStep
{
public:
    explicit ExecuteStep(std::shared_ptr<PreviewResult> preview) : m_preview(std::move(preview))
    {
    }
    ExecutionResult run() const;

private:
    std::shared_ptr<PreviewResult> m_preview;
};

#endif
