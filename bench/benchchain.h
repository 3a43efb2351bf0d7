#ifndef ZELVANE_BENCH_BENCHCHAIN_H
#define ZELVANE_BENCH_BENCHCHAIN_H

#include <QElapsedTimer>
#include <QtGlobal>

#include <QString>

#include <cstdio>

#include "engine/chain/hrulekind.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"

// Deterministic numbers: the same names on every run and machine.
class BenchRandom
{
public:
    quint32 next(quint32 bound)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % bound;
    }

private:
    quint32 m_state = 20240601u;
};

// The best of `repeat` runs of the rule chain over the records, in ms;
// changed gets how many records it gave a new name: a chain that changed
// nothing would time an empty loop.
inline double timeRunRules(const QList<HBaseRule *> &rules, const QList<HRenameInfo *> &records,
                           int repeat, int *changed)
{
    double best = 1e300;
    for (int r = 0; r < repeat; ++r) {
        QElapsedTimer t;
        t.start();
        HRun::runChain(rules, records);
        best = qMin(best, t.nsecsElapsed() / 1e6);
    }
    *changed = 0;
    for (const HRenameInfo *info : records)
        *changed += info->newName() != info->oldName();
    return best;
}

// Times one rule over the files of `dir` and prints "best-ms records changed":
// every file must have been read, or the figure times nothing.
inline int printRuleTime(const QString &dir, HBaseRule &rule, int repeat)
{
    HSearchSettings mgr;
    mgr.topPath = dir;
    const HRecords records = HSearch::walk(mgr).records;
    int changed = 0;
    const double best = timeRunRules({&rule}, HRun::pointers(records), repeat, &changed);
    std::printf("%.3f %d %d\n", best, int(records.size()), changed);
    return 0;
}

#endif
