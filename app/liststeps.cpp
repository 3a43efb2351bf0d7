#include "app/liststeps.h"

#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/run/htask.h"

namespace {

// The list shows sizes and times and sorts by them: one call per entry
// here rather than 100,000 on the window's thread at the first sort.
void readFacts(const HRecords &records)
{
    HTask::begin(HTaskStep::Search, qsizetype(records.size()));
    qsizetype done = 0;
    for (const auto &record : records) {
        if (++done % 1024 == 0) {
            HTask::advance(1024);
            if (HTask::stopRequested())
                return;
        }
        if (record)
            record->facts();
    }
}

// Sizes and times are read here, off the window's thread; then the rows.
void finish(HRecords records, ListResult &result)
{
    readFacts(records);
    if (HTask::stopRequested())
        return;
    result.found = qsizetype(records.size());
    result.rows = FileListModel::makeRows(std::move(records));
}

} // namespace

ListResult SearchStep::run() const
{
    ListResult result;
    HSearchResult found = HRun::search(m_wanted);
    result.searched = m_wanted;
    result.searched.topPath = found.topPath;
    result.unreadable = std::move(found.unreadable);
    finish(std::move(found.records), result);
    return result;
}

ListResult SelectStep::run() const
{
    ListResult result;
    result.selection = true;
    HRecords records = HRun::select(m_paths, m_target, &result.leftOut);
    finish(std::move(records), result);
    return result;
}
