/*
 * Turns the renames of an execution into path moves and applies them to the records later.
 * prepareExecuted works the moves out from the records, executed keeps them pending and files the
 * details under the journal, and settle applies the pending moves. undone builds the opposite
 * moves from the filed details. Records are matched by their system path and not by row, so settle
 * has to come before undone, whose moves start from the paths the execution left.
 */
#include "engine/run/hrecordmoves.h"

#include <QFile>

#include <utility>

#include "engine/record/hrenameinfo.h"

namespace {

// The last part of a record's path: a file's name, or a directory's own name.
QString ownName(const HRenameInfo &record, bool newValues)
{
    const QString name = newValues ? record.newName() : record.oldName();
    if (!name.isEmpty())
        return name;
    // An empty name stands for a directory, so its own name is the end of its path: "/2020/May"
    // gives "May". Without a '/', lastIndexOf returns -1 and the whole path is taken.
    const QString path = newValues ? record.newPath() : record.oldPath();
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void HRecordMoves::executed(const QString &journal, const QList<HRenameInfo *> &records,
                            const std::vector<qsizetype> &renamed,
                            const std::vector<qsizetype> &stepRows)
{
    executed(journal, prepareExecuted(records, renamed, stepRows));
}

HRecordMoves::Execution HRecordMoves::prepareExecuted(const QList<HRenameInfo *> &records,
                                                      const std::vector<qsizetype> &renamed,
                                                      const std::vector<qsizetype> &stepRows)
{
    Execution execution;
    HPathMoves<QByteArray> &moves = execution.moves;
    QHash<qsizetype, qsizetype> movedOfRow;
    for (const qsizetype row : renamed) {
        const HRenameInfo *record = row < records.size() ? records.at(row) : nullptr;
        if (!record)
            continue;
        const QByteArray before = record->systemPath();
        moves.rename(before, HFileSystem::encodeName(ownName(*record, true)));
        movedOfRow.insert(row, qsizetype(execution.moved.size()));
        // The first field holds the old path only until the loop below replaces it.
        execution.moved.push_back({before, HFileSystem::encodeName(ownName(*record, false)), 0});
    }
    if (moves.isEmpty())
        return execution;
    // This waits until all renames are in, since a directory renamed later in the list also
    // changes where the entries below it end up.
    for (Moved &moved : execution.moved)
        moved.after = moves.entry(moved.after);
    execution.stepMoved.reserve(stepRows.size());
    for (const qsizetype row : stepRows) {
        const qsizetype moved = movedOfRow.value(row, -1);
        if (moved >= 0)
            ++execution.moved[size_t(moved)].steps;
        // Steps without a move are kept as -1, so that a step number still indexes this list. With
        // renamed {4} and stepRows {4, 4, 7}, stepMoved becomes {0, 0, -1} and the one entry
        // counts 2 steps.
        execution.stepMoved.push_back(moved);
    }
    return execution;
}

void HRecordMoves::executed(const QString &journal, Execution execution)
{
    // An execution that moved nothing leaves the pending moves and the filed executions untouched.
    if (execution.moves.isEmpty())
        return;
    // The records were settled before this execution: its moves are all there is.
    m_pending = std::exchange(execution.moves, HPathMoves<QByteArray>());
    // What is filed no longer holds the moves, just moved and stepMoved, which is all undone
    // reads.
    if (!journal.isEmpty())
        m_executions.insert(journal, std::move(execution));
}

bool HRecordMoves::settle(const QList<HRenameInfo *> &records, std::vector<qsizetype> *changed)
{
    // Emptied before applying, so a second call finds nothing to do and does not move the records
    // again.
    const HPathMoves<QByteArray> moves = std::exchange(m_pending, HPathMoves<QByteArray>());
    return apply(moves, records, false, changed);
}

bool HRecordMoves::settle(const HPathMoves<QByteArray> &pending,
                          const QList<HRenameInfo *> &records, std::vector<qsizetype> *changed)
{
    return apply(pending, records, false, changed);
}

bool HRecordMoves::undone(const QString &journal, const std::vector<qsizetype> &undone,
                          const QList<HRenameInfo *> &records, std::vector<qsizetype> *changed)
{
    const auto found = m_executions.constFind(journal);
    if (found == m_executions.cend())
        return false;
    const Execution &execution = *found;
    std::vector<int> back(execution.moved.size(), 0);
    for (const qsizetype step : undone) {
        if (step >= 0 && step < qsizetype(execution.stepMoved.size()) &&
            execution.stepMoved[size_t(step)] >= 0)
            ++back[size_t(execution.stepMoved[size_t(step)])];
    }
    HPathMoves<QByteArray> moves;
    for (size_t m = 0; m < execution.moved.size(); ++m) {
        const Moved &moved = execution.moved[m];
        // An entry goes back only when all its steps did: with 2 steps and 1 undone, its record
        // stays where it is.
        if (moved.steps > 0 && back[m] == moved.steps)
            moves.rename(moved.after, moved.ownBefore);
    }
    // execution refers into the hash, so this must follow the loops that read it. The journal is
    // dropped even after a partial undo, and another undo of it returns false.
    m_executions.erase(found);
    return apply(moves, records, true, changed);
}

void HRecordMoves::clear()
{
    m_pending = HPathMoves<QByteArray>();
    m_executions.clear();
}

bool HRecordMoves::apply(const HPathMoves<QByteArray> &moves, const QList<HRenameInfo *> &records,
                         bool newWasBefore, std::vector<qsizetype> *changed)
{
    if (moves.isEmpty())
        return false;
    // The records of one directory share its path as text, as after a search.
    QHash<QByteArray, QString> dirs;
    for (qsizetype i = 0; i < records.size(); ++i) {
        HRenameInfo *record = records.at(i);
        if (!record)
            continue;
        const QByteArray was = record->systemPath();
        const QByteArray now = moves.entry(was);
        if (now == was)
            continue;
        const qsizetype slash = now.lastIndexOf('/');
        // The root keeps its '/': "/a" gives "/", while "/x/a" gives "/x". Without a '/', slash is
        // -1 and dir is empty.
        const QByteArray dir = slash <= 0 ? now.left(slash + 1) : now.left(slash);
        auto text = dirs.find(dir);
        if (text == dirs.end())
            text = dirs.insert(dir, HFileSystem::decodeName(dir));
        record->moveTo(*text, HFileSystem::decodeName(now.mid(slash + 1)), newWasBefore);
        if (changed)
            changed->push_back(i);
    }
    return true;
}
