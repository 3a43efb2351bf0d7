#ifndef ZELVANE_ENGINE_JOURNAL_HJOURNALSUMMARY_H
#define ZELVANE_ENGINE_JOURNAL_HJOURNALSUMMARY_H

#include <QDateTime>
#include <QList>
#include <QString>

#include "engine/journal/hjournal.h"

// One journal of the journal directory as a list of them shows it: when its
// execution ran, how it ended, how many renames it holds (and for one that
// died, how many it made, as the disk says), on which top directory. Both
// front ends list journals with it.
struct HJournalSummary
{
    QString path;
    bool read = false;
    QString error; // why it could not be read
    QDateTime time;
    HJournal::State state = HJournal::State::NotStarted;
    qsizetype steps = 0;
    qsizetype moved = -1; // for an execution that died; -1 otherwise
    qsizetype left = -1;  // steps an undo left (HJournal::left)
    QString top;          // as the user reads it

    // The journals, oldest first; false with the reason when the directory
    // cannot be listed.
    static bool list(QList<HJournalSummary> *summaries, QString *error);
    // The state's word; a partly undone one says how many steps are left.
    QString stateText() const;
    // "N 项", and for one that died "（已改名 M 项）" after it.
    QString countText() const;
    // Why the journal cannot be undone (undone already, never begun); empty
    // when it can.
    static QString refusal(const HJournal &journal);
};

#endif
