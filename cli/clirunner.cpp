#include "cli/clirunner.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "engine/hbaserule.h"
#include "engine/hrenameinfo.h"

namespace {

QString relative(const QString &path, const QString &name)
{
    const QStringView dir = QStringView(path).mid(path.startsWith(QLatin1Char('/')) ? 1 : 0);
    QString result;
    result.reserve(dir.size() + name.size() + 1);
    result += dir;
    if (!dir.isEmpty() && !name.isEmpty())
        result += QLatin1Char('/');
    result += name;
    return result;
}

// Rule elements as the file holds them, to tell whether the engine dropped any.
int ruleElementCount(const QString &fileName)
{
    QFile file(fileName);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return 0;
    int count = 0;
    const QDomElement rules = doc.documentElement().firstChildElement(QStringLiteral("rules"));
    for (QDomNode n = rules.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.nodeName() == QLatin1String("rule"))
            ++count;
    }
    return count;
}

} // namespace

CliRunner::CliRunner() = default;

CliRunner::~CliRunner()
{
    m_mgr.ruleChain.clear();
    qDeleteAll(m_rules);
    clearEntries();
}

int CliRunner::loadConfig(const QString &fileName, QString *error)
{
    if (!QFileInfo(fileName).isFile()) {
        *error = QStringLiteral("配置文件不存在：%1").arg(fileName);
        return -1;
    }
    const int result = m_mgr.loadConfig(fileName);
    m_rules = m_mgr.ruleChain;
    if (result != 0) {
        *error = QStringLiteral("无法解析配置文件：%1").arg(fileName);
        return -1;
    }
    const int dropped = ruleElementCount(fileName) - int(m_rules.size());
    if (dropped > 0) {
        *error = QStringLiteral("配置文件中有 %1 条规则无法识别：%2").arg(dropped).arg(fileName);
        return -1;
    }
    return 0;
}

void CliRunner::clearEntries()
{
    m_mgr.renameInfos.clear();
    qDeleteAll(m_entries);
    m_entries.clear();
    m_visible.clear();
    m_outcomes.clear();
}

void CliRunner::search()
{
    clearEntries();
    m_mgr.findFiles();
    m_entries = m_mgr.renameInfos;
    m_mgr.renameInfos.clear();
    sortAsShown(m_entries);

    // The window filters once after the search, while the new subdirectory
    // still equals the old one; a preview does not filter again.
    const QString &filter = m_mgr.renamePath.filterText;
    m_visible.reserve(m_entries.size());
    for (const HRenameInfo *info : std::as_const(m_entries))
        m_visible.append(matchesFilter(*info, filter));
    m_outcomes.fill(Pending, m_entries.size());
}

void CliRunner::preview()
{
    m_mgr.ruleChain = m_rules;
    m_mgr.renameInfos = m_entries;
    m_mgr.runRules();
    m_mgr.renameInfos.clear();
}

int CliRunner::execute(const std::function<void(int, int)> &progress)
{
    preview();
    const int total = visibleCount();
    int done = 0;
    int failed = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (!m_visible.at(i))
            continue;
        const int result = m_entries.at(i)->doRename();
        m_outcomes[i] = result > 0 ? Renamed : result == 0 ? Unchanged : Failed;
        if (result < 0)
            ++failed;
        if (progress)
            progress(++done, total);
    }
    return failed;
}

int CliRunner::visibleCount() const
{
    return int(std::count(m_visible.cbegin(), m_visible.cend(), true));
}

QString CliRunner::shownPath(const QString &path)
{
    return path.isEmpty() ? QStringLiteral("/") : path;
}

void CliRunner::sortAsShown(QList<HRenameInfo *> &infos)
{
    // Compute each text once; the comparison is Qt's plain one for item texts.
    QList<QPair<QString, HRenameInfo *>> keyed;
    keyed.reserve(infos.size());
    for (HRenameInfo *info : std::as_const(infos))
        keyed.append({shownPath(info->oldPath()), info});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return b.first < a.first; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        infos[i] = keyed.at(i).second;
}

bool CliRunner::matchesFilter(const HRenameInfo &info, const QString &filter)
{
    return info.oldName().indexOf(filter, 0, Qt::CaseSensitive) != -1 ||
           shownPath(info.newPath()).indexOf(filter, 0, Qt::CaseSensitive) != -1;
}

QString CliRunner::relativeOld(const HRenameInfo &info)
{
    return relative(info.oldPath(), info.oldName());
}

QString CliRunner::relativeNew(const HRenameInfo &info)
{
    return relative(info.newPath(), info.newName());
}
