#include "engine/run/hrun.h"

#include <algorithm>

#include "engine/record/hrelativepath.h"
#include "engine/record/hrenameinfo.h"
#include "engine/chain/hrulemgr.h"

QString statusText(HOutcome outcome)
{
    switch (outcome) {
    case HOutcome::Original:
        return QStringLiteral("原始");
    case HOutcome::Preview:
        return QStringLiteral("预览");
    case HOutcome::Renamed:
        return QStringLiteral("改名成功");
    case HOutcome::Unchanged:
        return QStringLiteral("不需改名");
    case HOutcome::Failed:
        return QStringLiteral("改名失败");
    case HOutcome::Conflict:
        return QStringLiteral("名称冲突");
    case HOutcome::Invalid:
        return QStringLiteral("名称无效");
    case HOutcome::Undone:
        return QStringLiteral("已撤销");
    case HOutcome::UndoFailed:
        return QStringLiteral("撤销失败");
    }
    return QString();
}

QString outcomeKey(HOutcome outcome)
{
    switch (outcome) {
    case HOutcome::Renamed:
        return QStringLiteral("renamed");
    case HOutcome::Unchanged:
        return QStringLiteral("unchanged");
    case HOutcome::Failed:
        return QStringLiteral("failed");
    case HOutcome::Conflict:
        return QStringLiteral("conflict");
    case HOutcome::Invalid:
        return QStringLiteral("invalid");
    case HOutcome::Undone:
        return QStringLiteral("undone");
    case HOutcome::UndoFailed:
        return QStringLiteral("undo-failed");
    case HOutcome::Original:
    case HOutcome::Preview:
        break;
    }
    return QStringLiteral("preview");
}

bool statusColor(HOutcome outcome, Qt::GlobalColor *color)
{
    switch (outcome) {
    case HOutcome::Renamed:
    case HOutcome::Undone:
        *color = Qt::black;
        return true;
    case HOutcome::Unchanged:
        *color = Qt::yellow;
        return true;
    case HOutcome::Failed:
    case HOutcome::Conflict:
    case HOutcome::Invalid:
    case HOutcome::UndoFailed:
        *color = Qt::red;
        return true;
    case HOutcome::Original:
    case HOutcome::Preview:
        break;
    }
    return false;
}

HLend::HLend(HRuleMgr &mgr, const QList<HBaseRule *> &rules, const QList<HRenameInfo *> &records)
    : m_mgr(mgr)
{
    m_mgr.ruleChain = rules;
    m_mgr.renameInfos = records;
}

HLend::~HLend()
{
    m_mgr.ruleChain.clear();
    m_mgr.renameInfos.clear();
}

QString HRun::shownPath(const QString &path)
{
    return HRelativePath::shownDir(path);
}

HRecords HRun::search(HRuleMgr &mgr)
{
    // findFiles appends; whatever the list still borrows is someone else's.
    mgr.renameInfos.clear();
    mgr.findFiles();
    HRecords records = takeRecords(mgr);
    sortAsShown(records);
    return records;
}

HRecords HRun::takeRecords(HRuleMgr &mgr)
{
    HRecords records;
    records.reserve(size_t(mgr.renameInfos.size()));
    for (HRenameInfo *info : std::as_const(mgr.renameInfos))
        records.emplace_back(info);
    mgr.renameInfos.clear();
    return records;
}

void HRun::sortAsShown(HRecords &records)
{
    // Each text once; a plain comparison. The window keeps this order until the
    // user clicks a header.
    struct Keyed
    {
        QString key;
        HRenameInfo *record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    for (auto &record : records)
        keyed.push_back({shownPath(record->oldPath()), record.release()});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed &a, const Keyed &b) { return b.key < a.key; });
    for (size_t i = 0; i < keyed.size(); ++i)
        records[i].reset(keyed[i].record);
}

QList<HRenameInfo *> HRun::pointers(const HRecords &records)
{
    QList<HRenameInfo *> result;
    result.reserve(qsizetype(records.size()));
    for (const auto &record : records)
        result.append(record.get());
    return result;
}

HRun::NameFilter::NameFilter(const QString &text)
    : m_matcher(text, Qt::CaseSensitive), m_all(text.isEmpty())
{
}

bool HRun::NameFilter::matches(const HRenameInfo &record) const
{
    return m_all || m_matcher.indexIn(record.oldName()) != -1 ||
           m_matcher.indexIn(shownPath(record.newPath())) != -1;
}

void HRun::runChain(HRuleMgr &mgr, const QList<HBaseRule *> &rules,
                    const QList<HRenameInfo *> &records)
{
    // A row without a record has nothing to run over.
    QList<HRenameInfo *> present = records;
    if (present.contains(nullptr))
        present.removeAll(nullptr);
    HLend lend(mgr, rules, present);
    mgr.runRules();
}

HRenamePlan HRun::preview(HRuleMgr &mgr, const QList<HBaseRule *> &rules,
                          const QList<HRenameInfo *> &records, const QList<bool> &visible)
{
    runChain(mgr, rules, records);
    return HRenamePlan(records, visible);
}

int HRun::execute(HRuleMgr &mgr, const QList<HBaseRule *> &rules,
                  const QList<HRenameInfo *> &records, const QList<bool> &visible,
                  const std::function<void(qsizetype, HOutcome, const QString &)> &done,
                  HExecuted *executed)
{
    HRenamePlan plan = preview(mgr, rules, records, visible);
    return plan.execute(done, executed);
}
