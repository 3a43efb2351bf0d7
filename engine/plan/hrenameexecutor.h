#ifndef ZELVANE_ENGINE_HRENAMEEXECUTOR_H
#define ZELVANE_ENGINE_HRENAMEEXECUTOR_H

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

#include "engine/plan/hrenameschedule.h"
#include "engine/plan/hrenamestep.h"
#include "engine/record/houtcome.h"
#include "engine/system/hfilesystem.h"

class HJournal;

// Carries out a schedule whose journal is on disk, one directory open at a
// time: each rename moves only the entry that was found (HPinnedRename) and
// never replaces one, and a cycle that fails half-way is taken back, so that
// no entry stays under a temporary name; one that cannot go back says where
// it is. Keeps what became of every step of the plan.
class HRenameExecutor
{
public:
    // Each step starts as the plan left it: a refusal or Unchanged stays, a
    // rename waits for run() (or failAll()).
    HRenameExecutor(const std::vector<HRenameStep> &steps, const std::vector<QByteArray> &dirs,
                    const HRenameSchedule &schedule);

    // Renames as scheduled and marks each rename done in the journal. When the
    // current task (HTask) is cancelled it stops before the next chain or
    // cycle; the steps not tried are Cancelled.
    void run(HJournal &journal);
    bool stopped() const { return m_stopped; }
    // Without a journal nothing is renamed: every scheduled step fails with reason.
    void failAll(const QString &reason);

    HOutcome outcome(qsizetype step) const { return m_outcome[size_t(step)]; }
    const QString &reason(qsizetype step) const { return m_why[size_t(step)]; }

private:
    using Group = HRenameSchedule::Group;

    void runChain(const Group &group);
    void runCycle(const Group &group);
    int followRound(const Group &group, std::vector<qsizetype> &moved, qsizetype &failedAt,
                    QString &why);
    void takeBack(const Group &group, const std::vector<qsizetype> &moved, bool isAside,
                  qsizetype failedAt, const QString &text);
    int renameInChain(qsizetype s, QString &why);
    int toTemp(qsizetype s);
    int move(qsizetype s, const QByteArray &from, const QByteArray &to);
    void finish(qsizetype s, HOutcome outcome, const QString &reason = QString());
    void renamed(qsizetype s);

    const std::vector<HRenameStep> &m_steps;
    const std::vector<QByteArray> &m_dirs;
    const HRenameSchedule &m_schedule;
    HJournal *m_journal = nullptr;
    std::unique_ptr<HDirHandle> m_handle; // the directory of the group that runs
    std::vector<HOutcome> m_outcome;
    std::vector<QString> m_why;
    bool m_stopped = false;
};

#endif
