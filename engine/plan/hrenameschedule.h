#ifndef ZELVANE_ENGINE_HRENAMESCHEDULE_H
#define ZELVANE_ENGINE_HRENAMESCHEDULE_H

#include <QByteArray>
#include <QSet>

#include <vector>

#include "engine/system/hfilesystem.h"
#include "engine/plan/hrenamestep.h"

// When each rename of a plan runs, and under which names. Every rename is
// known before the first one, with its temporary name, so that the journal
// holds all of them before anything moves. Deeper directories come first,
// so that an entry is renamed inside its directory before that one moves.
// Within a directory the renames form groups: chains first, each starting
// where the target is free and ending at the step whose name nobody wanted;
// what is left are cycles.
class HRenameSchedule
{
public:
    // A chain runs its steps in order, each freeing the next one's name; a
    // cycle's first step stands aside under a temporary name.
    struct Group
    {
        bool cycle = false;
        size_t begin = 0; // into run()
        size_t end = 0;
    };

    // The steps the plan renames; dirs and depth are its directory table.
    HRenameSchedule(const std::vector<HRenameStep> &steps, const std::vector<QByteArray> &dirs,
                    const std::vector<int> &depth);

    bool isEmpty() const { return m_run.empty(); }
    const std::vector<qsizetype> &run() const { return m_run; }
    const std::vector<Group> &groups() const { return m_groups; }
    // Where a step stands aside: empty for one that does not, or where no free
    // name was found.
    const QByteArray &temp(qsizetype step) const { return m_temp[size_t(step)]; }
    // The identity of the entry each scheduled step renames.
    const HEntryStamp &stamp(qsizetype step) const { return m_stamp[size_t(step)]; }
    // The steps in the order they complete: a cycle's first one last. The
    // journal lists them so; journalIndex is a step's place there.
    const std::vector<qsizetype> &journalOrder() const { return m_journalOrder; }
    qsizetype journalIndex(qsizetype step) const { return m_journalIndex[size_t(step)]; }

private:
    // The steps of one directory: [begin, end) of the run order.
    struct DirSteps
    {
        const std::vector<qsizetype> &order;
        size_t begin;
        size_t end;
    };

    std::vector<qsizetype> deepestFirst(const std::vector<int> &depth) const;
    std::vector<qsizetype> whatEachFrees(const std::vector<qsizetype> &order) const;
    void addChains(const DirSteps &dir, const std::vector<qsizetype> &frees,
                   std::vector<char> &placed);
    void addCycles(const DirSteps &dir, const std::vector<qsizetype> &frees,
                   std::vector<char> &placed);
    void nameAndStamp(const QByteArray &path, const DirSteps &dir, size_t firstGroup,
                      int &tempNumber);
    void orderJournal();

    const std::vector<HRenameStep> &m_steps;
    std::vector<qsizetype> m_run;
    std::vector<Group> m_groups;
    std::vector<QByteArray> m_temp;
    std::vector<HEntryStamp> m_stamp;
    std::vector<qsizetype> m_journalOrder;
    std::vector<qsizetype> m_journalIndex;
};

#endif
