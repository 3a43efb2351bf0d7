#ifndef ZELVANE_ENGINE_HRECORDMOVES_H
#define ZELVANE_ENGINE_HRECORDMOVES_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <vector>

#include "engine/record/hpathmoves.h"

class HRenameInfo;

// Keeps a list's records in step with their entries across executions and
// undos. After an execution the records keep their names, so that the rows
// show old and new, until the next step settles them where the execution put
// their entries; an undo of an execution moves them back. Whatever lies below
// a renamed directory moves with it. Everything goes by path, so rows may be
// sorted or removed in between.
class HRecordMoves
{
public:
    struct Moved
    {
        QByteArray after;     // where the execution put the entry
        QByteArray ownBefore; // its own name before
        int steps = 0;        // of the journal, for this entry
    };
    struct Execution
    {
        std::vector<Moved> moved;
        std::vector<qsizetype> stepMoved; // per journal step: index in moved, or -1
        HPathMoves<QByteArray> moves;     // what settle() will apply
    };

    // An execution renamed the rows in `renamed` of `records`; `stepRows`
    // gives the row of each step of its journal.
    void executed(const QString &journal, const QList<HRenameInfo *> &records,
                  const std::vector<qsizetype> &renamed, const std::vector<qsizetype> &stepRows);
    // The same in two halves: the work, on copies of the records wherever the
    // execution ran, and what the records' owner keeps of it.
    static Execution prepareExecuted(const QList<HRenameInfo *> &records,
                                     const std::vector<qsizetype> &renamed,
                                     const std::vector<qsizetype> &stepRows);
    void executed(const QString &journal, Execution execution);

    // Moves every record to where the last execution put its entry; its new
    // values become its old ones. False when nothing was left to settle.
    // `changed` (if given) gets the index of every record that moved.
    bool settle(const QList<HRenameInfo *> &records, std::vector<qsizetype> *changed = nullptr);
    // What settle() would do, for copies of the records elsewhere: then
    // dropPending() once the copies took the records' place.
    const HPathMoves<QByteArray> &pending() const { return m_pending; }
    static bool settle(const HPathMoves<QByteArray> &pending, const QList<HRenameInfo *> &records,
                       std::vector<qsizetype> *changed);
    void dropPending() { m_pending = HPathMoves<QByteArray>(); }
    // An undo of `journal` took back the steps in `undone`: the records of rows
    // whose steps all went back return to their names before that execution;
    // their new values say where they were, so that the rows show what was
    // taken back.
    // Call after settle. False when no record moved.
    bool undone(const QString &journal, const std::vector<qsizetype> &undone,
                const QList<HRenameInfo *> &records, std::vector<qsizetype> *changed = nullptr);
    // A new search: the records are new.
    void clear();

private:
    static bool apply(const HPathMoves<QByteArray> &moves, const QList<HRenameInfo *> &records,
                      bool newWasBefore, std::vector<qsizetype> *changed);

    HPathMoves<QByteArray> m_pending;
    QHash<QString, Execution> m_executions;
};

#endif
