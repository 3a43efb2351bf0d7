/*
 * Loads a rule chain, gathers the entries to rename, then previews and executes the chain over
 * them, holding the state between those steps. A config or preset fills m_rules, from which the
 * plain pointers in m_chain are taken; search() or select() fills m_records, from which m_entries
 * is taken. The visibility, outcome and reason lists run parallel to m_entries, so one index means
 * the same row in all of them. markVisible() sizes these lists, so it has to run after the entries
 * change and before preview() or execute() writes into them by index.
 */
#include "cli/clirunner.h"

#include <QFileInfo>
#include <algorithm>

#include "engine/chain/hbaserule.h"
#include "engine/chain/hconfigfile.h"
#include "engine/chain/hpresets.h"
#include "engine/record/hrelativepath.h"
#include "engine/record/hrenameinfo.h"

CliRunner::CliRunner() = default;

// The manager only ever borrows; the records and rules go with their owners.
CliRunner::~CliRunner() = default;

QString CliRunner::loadConfig(const QString &fileName)
{
    // exists() follows symbolic links and is false for one whose target is gone. The second test
    // lets such a link go on to the read instead of being reported as missing.
    if (!QFileInfo::exists(fileName) && !QFileInfo(fileName).isSymLink())
        return QStringLiteral("配置文件不存在：%1").arg(fileName);
    HConfigRead read = HConfigFile::read(fileName, m_settings);
    if (!read.unreadable.isEmpty())
        return QStringLiteral("无法读取配置文件 %1：%2").arg(fileName, read.unreadable);
    if (!read.ok)
        return QStringLiteral("无法解析配置文件：%1").arg(fileName);
    // One unrecognised rule refuses the whole file. The members are assigned only after this last
    // check, so a refused file does not replace the loaded chain.
    if (read.dropped > 0)
        return QStringLiteral("配置文件中有 %1 条规则无法识别：%2").arg(read.dropped).arg(fileName);
    m_settings = read.settings;
    m_rules = std::move(read.chain);
    // m_chain holds pointers to rules that m_rules keeps, so it must be taken again whenever
    // m_rules is replaced.
    m_chain = m_rules.rules();
    return QString();
}

QString CliRunner::loadPreset(const QString &name)
{
    HChainRead read = HPresets::load(name);
    if (!read)
        return read.why;
    m_rules = std::move(read.chain);
    m_chain = m_rules.rules();
    return QString();
}

QStringList CliRunner::missingData() const
{
    // Rules are numbered from one, so index 0 is reported as 第 1 条. Name and reason are filled in
    // by a single arg() call, so a “%3” inside a rule's name stays plain text.
    QStringList lines;
    for (int i = 0; i < m_chain.size(); ++i) {
        const QString what = m_chain.at(i)->missingData();
        if (!what.isEmpty())
            lines << QStringLiteral("第 %1 条规则“%2”：转换数据缺失（%3），这条规则不改动任何名称")
                         .arg(i + 1)
                         .arg(m_chain.at(i)->ruleName(), what);
    }
    return lines;
}

QString CliRunner::invalidSetting() const
{
    for (int i = 0; i < m_chain.size(); ++i) {
        const QString what = m_chain.at(i)->invalidSetting();
        if (!what.isEmpty())
            return QStringLiteral("第 %1 条规则“%2”：%3")
                .arg(i + 1)
                .arg(m_chain.at(i)->ruleName(), what);
    }
    return QString();
}

void CliRunner::search()
{
    // The pointers are dropped before the records they were taken from are replaced.
    m_entries.clear();
    HSearchResult found = HRun::search(m_settings);
    m_settings.topPath = found.topPath;
    m_unreadable = std::move(found.unreadable);
    m_records = std::move(found.records);
    m_entries = HRun::pointers(m_records);
    markVisible();
}

void CliRunner::select(const QStringList &paths, QStringList *problems)
{
    m_entries.clear();
    // Nothing below refills this list, so lines from an earlier search would otherwise linger.
    m_unreadable.clear();
    m_records = HRun::select(paths, m_settings.target(), problems, &m_settings.topPath);
    m_entries = HRun::pointers(m_records);
    markVisible();
}

void CliRunner::markVisible()
{
    // The window filters once after the search, while the new subdirectory
    // still equals the old one; a preview does not filter again.
    m_visible.clear();
    m_visible.reserve(m_entries.size());
    const HRun::NameFilter matcher(m_settings.filterText);
    for (const HRenameInfo *info : std::as_const(m_entries))
        m_visible.append(matcher.matches(*info));
    // fill() with a size also resizes, so both lists match the new row count and results for the
    // previous entries are gone.
    m_outcomes.fill(HOutcome::Preview, m_entries.size());
    m_reasons.fill(QString(), m_entries.size());
}

int CliRunner::preview()
{
    const HRenamePlan plan = HRun::preview(m_chain, m_entries, m_visible);
    int refused = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // The count follows the predicted outcome, not the one stored for display below. Each
        // comparison adds 0 or 1: rows predicted Conflict, Invalid and Unchanged return 2.
        const HOutcome predicted = plan.predicted(i);
        refused += predicted == HOutcome::Conflict || predicted == HOutcome::Invalid;
        // The report names a row that keeps its name only where a rule says
        // why, as scripts reading it have always found it.
        const HOutcome shown = plan.shownInPreview(i);
        m_outcomes[i] = shown == HOutcome::Unchanged && plan.reason(i).isEmpty()
                            ? HOutcome::Preview
                            : shown;
        m_reasons[i] = plan.reason(i);
    }
    return refused;
}

int CliRunner::execute()
{
    // Cleared first, so that what an earlier execution left is not taken for the result of this
    // one.
    m_executed = HExecuted();
    return HRun::execute(
        m_chain, m_entries, m_visible,
        [&](qsizetype i, HOutcome outcome, const QString &why) {
            // Replaces the row's predicted outcome; a row that gets no callback keeps the one it
            // had.
            m_outcomes[i] = outcome;
            m_reasons[i] = why;
        },
        &m_executed);
}

int CliRunner::visibleCount() const
{
    return int(std::count(m_visible.cbegin(), m_visible.cend(), true));
}

QString CliRunner::relativeOld(const HRenameInfo &info)
{
    return HRelativePath::shown(info.oldPath(), info.oldName());
}

QString CliRunner::relativeNew(const HRenameInfo &info)
{
    return HRelativePath::shown(info.newPath(), info.newName());
}
