#include "engine/plan/hrenameplan.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "engine/record/hrelativepath.h"
#include "engine/record/hrenameinfo.h"

namespace {

// Why a new last component cannot be a name, empty when it can; encoded gets
// the name as the file system will hold it.
QString invalidName(const QString &name, QByteArray &encoded)
{
    if (name.isEmpty())
        return QStringLiteral("新名称为空");
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("新名称不能是 . 或 ..");
    for (const QChar c : name) {
        if (c.isNull())
            return QStringLiteral("新名称含有空字符");
        if (HFileSystem::isSeparator(c))
            return QStringLiteral("新名称含有路径分隔符");
    }
    // Half of a character would reach the disk as something else than the
    // preview showed. Every whole one survives, and so does every byte a
    // name that is no UTF-8 brought along (HFileSystem::decodeName).
    if (!HFileSystem::isEncodable(name))
        return QStringLiteral("新名称含有无法写入文件系统的字符");
    // Its length is the file system's to judge (checkFileSystems).
    encoded = HFileSystem::encodeName(name);
    return QString();
}

// A file whose new name is a suffix alone would become a hidden file, which
// the list then shows as any other; a name that was hidden already may stay so.
QString invalidFileName(const QString &oldName, const QString &name, QByteArray &encoded)
{
    const QString why = invalidName(name, encoded);
    if (!why.isEmpty())
        return why;
    if (name.lastIndexOf(QLatin1Char('.')) == 0 && !oldName.startsWith(QLatin1Char('.')))
        return QStringLiteral("新名称只剩后缀名");
    return QString();
}

// A file that keeps its directory and gets a name without a separator there,
// which is most rows: worked out without joining its paths.
bool isInPlace(const HRenameInfo &r, const QString &newName, bool isDir)
{
    return !isDir && !newName.isEmpty() && r.newPath() == r.oldPath() &&
           std::none_of(newName.begin(), newName.end(), HFileSystem::isSeparator);
}

// A row's old and new path, joined to the top and below it.
struct JoinedPaths
{
    QString oldFull;
    QString newFull;
    QString oldRel; // null where the path does not lie below the top
    QString newRel;

    JoinedPaths(const HRenameInfo &r, const QString &newName, bool isDir)
    {
        // The root joins as "/", below which the paths go on without a second '/'.
        QString top = joinPath(r.topPath(), QString());
        if (top.endsWith(QLatin1Char('/')))
            top.chop(1);
        oldFull = isDir ? joinPath(r.topPath(), r.oldPath())
                        : joinPath(r.topPath(), r.oldPath(), r.oldName());
        newFull = isDir ? joinPath(r.topPath(), r.newPath())
                        : joinPath(r.topPath(), r.newPath(), newName);
        oldRel = HRelativePath::below(top, oldFull);
        newRel = HRelativePath::below(top, newFull);
    }
};

} // namespace

// The files of one directory come one after the other and share their path
// strings: the directory is worked out once for them.
struct HRenamePlan::SharedDir
{
    QString top;
    QString path;
    int dir = -1;
};

// What the rows say about the directories above an entry.
struct HRenamePlan::Above
{
    QHash<QString, qsizetype> dirSteps;   // directory rows by old relative path
    QHash<qsizetype, QStringList> dirNew; // their new relative components
    QHash<qsizetype, std::pair<QStringList, QStringList>>
        parts; // old and new, where a parent may change
};

HRenamePlan::HRenamePlan(const QList<HRenameInfo *> &records, const QList<bool> &taking)
{
    m_stepOfRow.assign(size_t(records.size()), -1);
    m_steps.reserve(size_t(records.size()));
    Above above;
    SharedDir last;
    for (qsizetype row = 0; row < records.size(); ++row) {
        const HRenameInfo *r = records.at(row);
        if (!r || row >= taking.size() || !taking.at(row))
            continue;
        if (m_topPath.isEmpty())
            m_topPath = joinPath(r->topPath(), QString());
        Step step = stepOf(*r, row);
        const QString newName = r->newName();
        if (isInPlace(*r, newName, step.isDir))
            predictInPlace(step, *r, newName, last);
        else
            predictJoined(step, *r, newName, above);
        m_stepOfRow[size_t(row)] = qsizetype(m_steps.size());
        m_steps.push_back(std::move(step));
    }
    checkParents(above);
    checkFileSystems();
    checkTargets();
    propagateRefusals();
}

HRenamePlan::Step HRenamePlan::stepOf(const HRenameInfo &r, qsizetype row) const
{
    Step step;
    step.record = &r;
    step.row = row;
    step.isDir = r.kind() == HEntryKind::Dir;
    step.pinned = r.isPinned();
    step.stamp = r.stamp();
    step.outcome = HOutcome::Renamed;
    return step;
}

void HRenamePlan::predictInPlace(Step &step, const HRenameInfo &r, const QString &newName,
                                 SharedDir &last)
{
    if (last.dir < 0 || r.oldPath() != last.path || r.topPath() != last.top) {
        last.top = r.topPath();
        last.path = r.oldPath();
        last.dir = dirId(HFileSystem::encodeName(joinPath(last.top, last.path)));
    }
    step.dir = last.dir;
    const QString oldName = r.oldName();
    step.from = HFileSystem::encodeName(oldName);
    if (newName == oldName) {
        step.outcome = HOutcome::Unchanged;
        step.reason = r.note();
        return;
    }
    const QString why = invalidFileName(oldName, newName, step.to);
    if (!why.isEmpty()) {
        step.outcome = HOutcome::Invalid;
        step.reason = why;
        return;
    }
    step.caseOnly =
        newName.size() == oldName.size() && newName.compare(oldName, Qt::CaseInsensitive) == 0;
}

// Everything else is worked out on the joined paths.
void HRenamePlan::predictJoined(Step &step, const HRenameInfo &r, const QString &newName,
                                Above &above)
{
    const qsizetype index = qsizetype(m_steps.size());
    const JoinedPaths paths(r, newName, step.isDir);
    locate(step, paths.oldFull);
    QStringList n;
    if (step.isDir ? r.newPath().endsWith(QLatin1Char('/')) : newName.isEmpty()) {
        // The rules left the entry's own name empty: a file's joined path
        // would be its directory's, which may well lie above the top.
        step.outcome = HOutcome::Invalid;
        step.reason = QStringLiteral("新名称为空");
    } else if (paths.oldFull == paths.newFull) {
        step.outcome = HOutcome::Unchanged;
        step.reason = r.note();
    } else if (paths.newRel.isNull() || paths.oldRel.isNull()) {
        step.outcome = HOutcome::Invalid;
        step.reason = QStringLiteral("新名称会使条目离开所在目录");
    } else {
        n = judgeMove(step, newName, paths.oldRel, paths.newRel, above);
    }
    if (step.isDir) {
        above.dirSteps.insert(paths.oldRel.isNull() ? paths.oldFull : paths.oldRel, index);
        if (step.outcome == HOutcome::Renamed)
            above.dirNew.insert(index, n);
    }
}

// Where the entry is now, as the system spells it.
void HRenamePlan::locate(Step &step, const QString &oldFull)
{
    const qsizetype slash = oldFull.lastIndexOf(QLatin1Char('/'));
    step.dir = dirId(slash <= 0 ? QByteArray("/") : HFileSystem::encodeName(oldFull.left(slash)));
    step.from = HFileSystem::encodeName(QStringView(oldFull).mid(slash + 1));
}

// A change below the top keeps the number of components and renames the last
// one; what it changes above is checked once every row is known. Returns the
// new components.
QStringList HRenamePlan::judgeMove(Step &step, const QString &newName, const QString &oldRel,
                                   const QString &newRel, Above &above)
{
    const QStringList o = oldRel.split(QLatin1Char('/'));
    QStringList n = newRel.split(QLatin1Char('/'));
    QString why;
    if (n.size() != o.size() || (!step.isDir && n.last() != newName))
        why = QStringLiteral("新名称会使条目离开所在目录");
    else if (step.isDir)
        why = invalidName(n.last(), step.to);
    else
        why = invalidFileName(o.last(), n.last(), step.to);
    if (!why.isEmpty()) {
        step.outcome = HOutcome::Invalid;
        step.reason = why;
        return n;
    }
    step.caseOnly = n.last().compare(o.last(), Qt::CaseInsensitive) == 0;
    if (o.size() > 1)
        above.parts.insert(qsizetype(m_steps.size()), {o, n});
    return n;
}

// A directory above may change only as that directory's own row renames it;
// the entry is then renamed inside the old one, before that one moves.
void HRenamePlan::checkParents(const Above &above)
{
    for (auto it = above.parts.cbegin(); it != above.parts.cend(); ++it) {
        Step &step = m_steps[size_t(it.key())];
        const QStringList &o = it.value().first;
        const QStringList &n = it.value().second;
        for (qsizetype k = 0; k + 1 < o.size(); ++k) {
            if (o.at(k) == n.at(k))
                continue;
            const QString oldParent = o.mid(0, k + 1).join(QLatin1Char('/'));
            const qsizetype parent = above.dirSteps.value(oldParent, -1);
            const QStringList parentNew = above.dirNew.value(parent);
            if (parent < 0 || parentNew.size() != k + 1 || parentNew != n.mid(0, k + 1)) {
                step.outcome = HOutcome::Invalid;
                step.reason = QStringLiteral("新名称改变了上级目录%1，而该目录不会这样改名")
                                  .arg(quotedInReason(oldParent));
                step.parents.clear();
                break;
            }
            step.parents.push_back(parent);
        }
    }
}

int HRenamePlan::dirId(const QByteArray &dir)
{
    const auto known = m_dirIds.constFind(dir);
    if (known != m_dirIds.cend())
        return *known;
    const int id = int(m_dirs.size());
    m_dirs.push_back(dir);
    m_depth.push_back(int(dir.count('/')));
    m_dirIds.insert(dir, id);
    return id;
}

QString HRenamePlan::shown(qsizetype s) const
{
    return m_steps[size_t(s)].shown();
}

void HRenamePlan::refuse(qsizetype s, HOutcome outcome, const QString &reason)
{
    Step &step = m_steps[size_t(s)];
    step.outcome = outcome;
    step.reason = reason;
}

HOutcome HRenamePlan::predicted(qsizetype row) const
{
    const qsizetype s = row < qsizetype(m_stepOfRow.size()) ? m_stepOfRow[size_t(row)] : -1;
    return s < 0 ? HOutcome::Preview : m_steps[size_t(s)].outcome;
}

QString HRenamePlan::reason(qsizetype row) const
{
    const qsizetype s = row < qsizetype(m_stepOfRow.size()) ? m_stepOfRow[size_t(row)] : -1;
    return s < 0 ? QString() : m_steps[size_t(s)].reason;
}

HOutcome HRenamePlan::shownInPreview(qsizetype row) const
{
    // One word per outcome: a name that stays says 不需改名 in a preview as
    // after the execution, whichever rule left it.
    const HOutcome outcome = predicted(row);
    return outcome == HOutcome::Renamed ? HOutcome::Preview : outcome;
}

HRenamePlan::Counts HRenamePlan::counts() const
{
    Counts c;
    for (const Step &step : m_steps) {
        if (step.outcome == HOutcome::Renamed)
            ++c.rename;
        else if (step.outcome == HOutcome::Unchanged)
            ++c.unchanged;
        else
            ++c.refused;
    }
    return c;
}
