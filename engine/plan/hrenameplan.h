#ifndef ZELVANE_ENGINE_HRENAMEPLAN_H
#define ZELVANE_ENGINE_HRENAMEPLAN_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "engine/plan/hrenamestep.h"
#include "engine/record/houtcome.h"
#include "engine/system/hfilesystem.h"
#include "engine/system/hnamerules.h"

class HJournal;
class HRenameInfo;
class HRenameSchedule;

// What an execution left to take it back with.
struct HExecuted
{
    QString journal; // its journal file; empty when nothing was to be renamed
    // Why the journal could not be written: before its first rename nothing
    // was renamed; later (a full disk) the execution stopped at its next safe
    // point, the rest Failed with this reason, and the journal stays unfinished.
    QString journalError;
    QString busy; // why nothing was tried: another execution or undo runs on the tree
    std::vector<qsizetype> rows; // the row of each step of the journal
    bool stopped = false;        // the task was cancelled: some rows are Cancelled
};

// Every rename of one execution, decided before anything is touched. Each row
// taking part gets one prediction: Renamed, Unchanged, or refused as Conflict
// or Invalid with a reason. Executing follows the plan, not the row order:
// deeper entries before the directory above them, within a directory each
// rename after the one that frees its target, and every cycle (a swap, a
// permutation, a change of letter case only) through a temporary name. A
// refused row is never touched; nothing is ever replaced.
class HRenamePlan
{
public:
    // records: the rows in order, after the rule chain ran; only those whose
    // flag in taking is set take part. The records must outlive the plan.
    HRenamePlan(const QList<HRenameInfo *> &records, const QList<bool> &taking);

    // Renamed, Unchanged, Conflict or Invalid for a row that takes part,
    // Preview for one that does not.
    HOutcome predicted(qsizetype row) const;
    QString reason(qsizetype row) const;
    // What a preview shows of the row: the refusal, or that its name stays
    // (with the reason where a rule lacked something), else Preview; a row
    // that takes no part is Preview.
    HOutcome shownInPreview(qsizetype row) const;

    struct Counts
    {
        int rename = 0;
        int unchanged = 0;
        int refused = 0;
    };
    Counts counts() const;

    // Renames as planned, after a journal of every rename is on disk (HJournal);
    // without one nothing is renamed. done gets every row that takes part once,
    // with its outcome (Renamed, Unchanged, Failed, Cancelled when the current
    // task was cancelled before the row's turn, or the refusal) and the
    // reason of a failure or refusal. Returns how many rows did not end as
    // planned or were refused.
    int execute(const std::function<void(qsizetype, HOutcome, const QString &)> &done,
                HExecuted *executed = nullptr);

private:
    using Step = HRenameStep;
    // Names in each directory (by the plan's directory number), each with its step.
    using NamesByDir = std::vector<QHash<QByteArray, qsizetype>>;
    struct SharedDir;
    struct Above;

    Step stepOf(const HRenameInfo &record, qsizetype row) const;
    void predictInPlace(Step &step, const HRenameInfo &record, const QString &newName,
                        SharedDir &last);
    void predictJoined(Step &step, const HRenameInfo &record, const QString &newName, Above &above);
    void locate(Step &step, const QString &oldFull);
    QStringList judgeMove(Step &step, const QString &newName, const QString &oldRel,
                          const QString &newRel, Above &above);
    void checkParents(const Above &above);
    void checkTargets();
    void checkFileSystems();
    std::vector<bool> claimTargets(const NamesByDir &sources, NamesByDir &targets);
    void checkOnDisk(size_t dir, const QHash<QByteArray, qsizetype> &wanted,
                     const QHash<QByteArray, qsizetype> &present);
    void refuseHeld(qsizetype step);
    void propagateRefusals();
    bool writeJournal(const HRenameSchedule &schedule, HJournal &journal, HExecuted *executed,
                      QString *error) const;

    // A row's relative path, for reasons that name it.
    QString shown(qsizetype step) const;
    int dirId(const QByteArray &dir);
    void refuse(qsizetype step, HOutcome outcome, const QString &reason);

    std::vector<Step> m_steps;
    std::vector<qsizetype> m_stepOfRow; // -1 for rows that do not take part
    std::vector<QByteArray> m_dirs;     // as the system spells them
    std::vector<int> m_depth;           // of each directory, for children-before-parents
    QHash<QByteArray, int> m_dirIds;
    std::vector<HNameRules> m_rules; // of each directory's file system, where a rename goes
    QString m_topPath;
};

#endif
