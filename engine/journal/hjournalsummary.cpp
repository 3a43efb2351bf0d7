/*
 * Builds the rows of a journal list and puts their states, counts and refusals into words. Each
 * journal is loaded in full, and one that cannot be read still gets a row with its path and error.
 * Only an incomplete journal has its entries looked up on disk, which leaves moved at -1 for the
 * others.
 */
#include "engine/journal/hjournalsummary.h"

#include "engine/journal/hundo.h"
#include "engine/system/hfilesystem.h"

bool HJournalSummary::list(QList<HJournalSummary> *summaries, QString *error)
{
    QStringList paths;
    if (!HJournal::list(&paths, error))
        return false;
    // Cleared only once the directory could be listed: on failure the caller keeps the rows it
    // had.
    summaries->clear();
    for (const QString &path : std::as_const(paths)) {
        HJournalSummary summary;
        summary.path = path;
        HJournal journal;
        summary.read = journal.load(path, &summary.error);
        if (summary.read) {
            summary.time = journal.time();
            summary.state = journal.state();
            summary.steps = qsizetype(journal.steps().size());
            summary.top = HFileSystem::decodeName(journal.top());
            summary.left = journal.left();
            // An execution that died: how far it got, as the disk says.
            if (summary.state == HJournal::State::Incomplete)
                summary.moved = HUndo::movedCount(journal);
        }
        summaries->append(summary);
    }
    return true;
}

QString HJournalSummary::stateText() const
{
    if (state == HJournal::State::PartlyUndone)
        return QStringLiteral("部分撤销（剩 %1 项）").arg(left);
    return HJournal::stateText(state);
}

QString HJournalSummary::countText() const
{
    const QString count = QStringLiteral("%1 项").arg(steps);
    // Zero is a real count: 5 steps with none moved still gives "5 项（已改名 0 项）".
    return moved < 0 ? count : count + QStringLiteral("（已改名 %1 项）").arg(moved);
}

QString HJournalSummary::refusal(const HJournal &journal)
{
    if (journal.undone())
        return QStringLiteral("这次改名已经撤销过：%1").arg(journal.path());
    if (!journal.begun())
        return QStringLiteral("这次改名没有开始，没有需要撤销的改名：%1").arg(journal.path());
    return QString();
}
