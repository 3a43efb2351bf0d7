/*
 * Takes a run from the search to the finished renames. The rules work on copies of the records,
 * and their results go back into the records once the whole chain has run. A plan is then built
 * from those results, and after that the paths below renamed directories are rewritten for
 * display; execute repeats all this, carries the plan out and corrects the paths of what stayed.
 * Records, visible flags and plan rows are matched by index, so their order must hold from preview
 * to the end. A record with an empty old name is a directory, named by the last part of its path.
 */
#include "engine/run/hrun.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include "engine/chain/hbaserule.h"
#include "engine/record/hnaturalorder.h"
#include "engine/record/hpathmoves.h"
#include "engine/record/hrelativepath.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/htask.h"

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
    case HOutcome::Cancelled:
        return QStringLiteral("已取消");
    }
    // Reached only by a value outside the enumerators; with no default label, a compiler can warn
    // when a new one is not handled.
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
    case HOutcome::Cancelled:
        return QStringLiteral("cancelled");
    // Nothing was tried on the disk in either state, so both share one key and cannot be told
    // apart by it.
    case HOutcome::Original:
    case HOutcome::Preview:
        break;
    }
    return QStringLiteral("preview");
}

// False means *colour was left as it was, so test the result before reading it. The pointer is
// written unchecked and must not be null.
bool statusColour(HOutcome outcome, Qt::GlobalColor *colour)
{
    switch (outcome) {
    case HOutcome::Renamed:
    case HOutcome::Undone:
        *colour = Qt::black;
        return true;
    case HOutcome::Unchanged:
        *colour = Qt::yellow;
        return true;
    case HOutcome::Failed:
    case HOutcome::Conflict:
    case HOutcome::Invalid:
    case HOutcome::UndoFailed:
        *colour = Qt::red;
        return true;
    case HOutcome::Cancelled:
        *colour = Qt::darkGray;
        return true;
    case HOutcome::Original:
    case HOutcome::Preview:
        break;
    }
    return false;
}

QString HRun::shownPath(const QString &path)
{
    return HRelativePath::shownDir(path);
}

HSearchResult HRun::search(const HSearchSettings &settings)
{
    // walk cleans its own copy of the settings, so the top path as the records use it is
    // found.topPath, not settings.topPath.
    HSearchResult found = HSearch::walk(settings);
    sortAsShown(found.records);
    return found;
}

QString HRun::topProblem(const QString &topPath)
{
    const QFileInfo top(topPath);
    // QFileInfo follows links here: a link to a directory passes, and a dangling link counts as
    // missing.
    if (!top.exists())
        return QStringLiteral("目录不存在：%1").arg(topPath);
    if (!top.isDir())
        return QStringLiteral("不是目录：%1").arg(topPath);
    // A directory must be listed and entered.
    if (!top.isReadable() || !top.isExecutable())
        return QStringLiteral("无法读取目录：%1").arg(topPath);
    return QString();
}

void HRun::sortAsShown(HRecords &records)
{
    // The subdirectories are few: each gets its rank once. The names are
    // ranked once, so that sorting compares numbers.
    QHash<QString, int> dirRank;
    std::vector<QString> dirs;
    for (const auto &record : records) {
        if (!dirRank.contains(record->oldPath())) {
            // The 0 just marks the directory as seen; the real rank is set once dirs is sorted.
            dirRank.insert(record->oldPath(), 0);
            dirs.push_back(record->oldPath());
        }
    }
    std::sort(dirs.begin(), dirs.end(), [](const QString &a, const QString &b) {
        return HNaturalOrder::comparePaths(a, b) < 0;
    });
    for (size_t i = 0; i < dirs.size(); ++i)
        dirRank[dirs[i]] = int(i);

    std::vector<QString> names;
    names.reserve(records.size());
    for (const auto &record : records)
        names.push_back(record->oldName());
    // nameRank[i] belongs to records[i], so records must not be reordered before the keys are
    // built.
    const std::vector<qint32> nameRank = HNaturalOrder::rankTexts(names, {}, true);
    struct Keyed
    {
        int dir;
        qint32 name;
        HRenameInfo *record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records.size());
    // From here until the last loop the records are held by raw pointers alone, so nothing in
    // between may return early. The reserve above keeps push_back from allocating meanwhile.
    for (size_t i = 0; i < records.size(); ++i)
        keyed.push_back({dirRank.value(records[i]->oldPath()), nameRank[i], records[i].release()});
    // Stable: names the collation holds equal keep the walk's order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        // The name decides only within one directory: the keys (0,7), (1,2), (0,3) become (0,3),
        // (0,7), (1,2).
        return a.dir != b.dir ? a.dir < b.dir : a.name < b.name;
    });
    // Every slot was emptied by release, so reset deletes nothing and each record gets one owner
    // again.
    for (size_t i = 0; i < keyed.size(); ++i)
        records[i].reset(keyed[i].record);
}

// The pointers are borrowed: they are valid while records keeps its elements, and a later sort
// leaves this list in the earlier order.
QList<HRenameInfo *> HRun::pointers(const HRecords &records)
{
    QList<HRenameInfo *> result;
    result.reserve(qsizetype(records.size()));
    for (const auto &record : records)
        result.append(record.get());
    return result;
}

HRun::NameFilter::NameFilter(const QString &text)
{
    // Empty parts are dropped, so "a;;b;" gives "a" and "b". Spaces are kept: "a; b" looks for "
    // b".
    const QStringList patterns = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &pattern : patterns) {
        if (!pattern.contains(QLatin1Char('*')) && !pattern.contains(QLatin1Char('?'))) {
            m_parts.emplace_back(pattern, Qt::CaseInsensitive);
            continue;
        }
        // Only '*' and '?' are special: a name may hold brackets or dots. The
        // text between them is escaped as a whole, so that a character outside
        // the basic plane keeps its two halves together.
        QString expression;
        qsizetype from = 0;
        // Runs one step past the end so that the text after the last wildcard is added by the same
        // code. "a?b*.txt" becomes "a", ".", "b", ".*" and "\.txt".
        for (qsizetype i = 0; i <= pattern.size(); ++i) {
            const QChar c = i < pattern.size() ? pattern.at(i) : QChar();
            if (i < pattern.size() && c != QLatin1Char('*') && c != QLatin1Char('?'))
                continue;
            expression += QRegularExpression::escape(pattern.mid(from, i - from));
            if (i < pattern.size())
                expression += c == QLatin1Char('*') ? QLatin1String(".*") : QLatin1String(".");
            from = i + 1;
        }
        // \A and \z hold the match to the whole name, where "$" would also accept a trailing
        // newline. The dot option lets wildcards cover a newline inside a name.
        QRegularExpression wildcard(QLatin1String("\\A(?:") + expression + QLatin1String(")\\z"),
                                    QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::DotMatchesEverythingOption);
        // Compiles the pattern now rather than during the first matches.
        wildcard.optimize();
        m_wildcards.push_back(std::move(wildcard));
    }
    // An empty text, or one of nothing but ';', leaves no pattern and lets every record through.
    m_all = m_parts.empty() && m_wildcards.empty();
}

bool HRun::NameFilter::matches(const HRenameInfo &record) const
{
    if (m_all)
        return true;
    // The name is the one before the rules, the path the one after them, so a new chain run can
    // change which records match.
    const QString name = record.oldName();
    const QString path = shownPath(record.newPath());
    for (const QStringMatcher &part : m_parts) {
        if (part.indexIn(name) != -1 || part.indexIn(path) != -1)
            return true;
    }
    if (m_wildcards.empty())
        return false;
    // For a directory "a/b/c" this is "c"; without a slash, lastIndexOf gives -1 and the whole
    // path is taken. The view points into name or path, which must outlive it.
    const QStringView whole = name.isEmpty()
                                  ? QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1)
                                  : QStringView(name);
    for (const QRegularExpression &wildcard : m_wildcards) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        if (wildcard.matchView(whole).hasMatch())
#else
        if (wildcard.match(whole).hasMatch())
#endif
            return true;
    }
    return false;
}

QStringList HRun::runChain(const QList<HBaseRule *> &rules,
                           const QList<HRenameInfo *> &records)
{
    // A row without a record has nothing to run over.
    QList<HRenameInfo *> present = records;
    // The copy shares its data until it is changed, so the caller's list keeps its null rows.
    if (present.contains(nullptr))
        present.removeAll(nullptr);
    // Starts from the old values again; otherwise a second preview would show results of the first
    // wherever the chain stops or has no rules.
    for (HRenameInfo *info : std::as_const(present)) {
        info->setNewPath(info->oldPath());
        info->setNewName(info->oldName());
        info->setNote(QString());
    }

    // The first rule copies the records; each further one takes over the
    // copies of the rule before it: a chain holds one set of copies at a time.
    QStringList remarks;
    HRuleOutput last;
    // Stays true past null rules, so the first real rule gets the records themselves wherever it
    // stands in the list. If none ran, the reset values above are the result.
    bool first = true;
    for (HBaseRule *rule : rules) {
        if (!rule) {
            // An empty remark keeps the remarks in step with the rules by index.
            remarks << QString();
            continue;
        }
        last = first ? rule->process(present) : rule->processTaken(std::move(last.records));
        first = false;
        remarks << last.remark;
    }
    // A stopped chain leaves the records as they were.
    if (first || HTask::stopRequested() || qsizetype(last.records.size()) != present.size())
        return remarks;
    // The sizes were compared above, so j is valid in both lists. sameEntry then keeps a result
    // from landing on another entry's record.
    for (qsizetype j = 0; j < present.size(); ++j) {
        HRenameInfo *info = present.at(j);
        HRenameInfo &result = *last.records[size_t(j)];
        if (result.sameEntry(*info))
            info->copyResult(std::move(result));
    }
    return remarks;
}

HRenamePlan HRun::preview(const QList<HBaseRule *> &rules, const QList<HRenameInfo *> &records,
                          const QList<bool> &visible, QStringList *remarks)
{
    // Rules that go by the rows the user sees (a list of names) read it from the records.
    for (qsizetype row = 0; row < records.size(); ++row) {
        // Rows beyond the end of visible count as hidden. The flags must be set before the chain
        // runs, as rules may read them.
        if (HRenameInfo *r = records.at(row))
            r->setShown(row < visible.size() && visible.at(row));
    }
    const QStringList ran = runChain(rules, records);
    if (remarks)
        *remarks = ran;
    // The plan has to exist before the paths are rewritten, because its predictions say which
    // directories count as renamed.
    HRenamePlan plan(records, visible);
    showWhereEntriesGo(records, plan);
    return plan;
}

namespace {

// Every record's new path below the directories `renamed` says were renamed;
// a file's name, and a directory's own, as the rules made them.
void placeBelowRenamed(const QList<HRenameInfo *> &records,
                       const std::function<bool(qsizetype)> &renamed, bool filesInPlace)
{
    HPathMoves<QString> moves;
    for (qsizetype row = 0; row < records.size(); ++row) {
        const HRenameInfo *r = records.at(row);
        if (r && r->oldName().isEmpty() && renamed(row)) {
            const QString path = r->newPath();
            // Registers just the new last part: "docs/old" with the new path "docs/new" is noted
            // as "new". Changes higher up come from the entries of those directories.
            moves.rename(r->oldPath(), path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        }
    }
    // With filesInPlace false the pass must run even without moves, to take back paths that an
    // earlier pass put below a predicted rename.
    if (moves.isEmpty() && filesInPlace)
        return;
    for (HRenameInfo *r : records) {
        if (!r)
            continue;
        const QString oldPath = r->oldPath();
        const QString newPath = r->newPath();
        if (!r->oldName().isEmpty()) {
            // In the first pass a file whose path the rules changed keeps that path. In the later
            // one newPath may already hold predicted parents, so it is worked out from the old
            // path again.
            if (!filesInPlace || newPath == oldPath)
                r->setNewPath(moves.dir(oldPath));
            continue;
        }
        // A directory: the path above it as the plan leaves it, then its name
        // as the rules made it (renamed or refused).
        const qsizetype slash = oldPath.lastIndexOf(QLatin1Char('/'));
        // A directory right below the top has nothing above it that could move.
        if (slash < 0)
            continue;
        // If "a" becomes "x" and "a/b" has the new path "a/c", this gives "x" + "/c". Only the
        // last part of newPath is used, so a repeated pass does not build on the parents set
        // before.
        r->setNewPath(moves.dir(oldPath.left(slash)) +
                      newPath.mid(newPath.lastIndexOf(QLatin1Char('/'))));
    }
}

} // namespace

void HRun::showWhereEntriesGo(const QList<HRenameInfo *> &records, const HRenamePlan &plan)
{
    placeBelowRenamed(
        records, [&](qsizetype row) { return plan.predicted(row) == HOutcome::Renamed; }, true);
}

void HRun::showWhereEntriesWent(const QList<HRenameInfo *> &records, const HRenamePlan &plan,
                                const std::vector<qsizetype> &renamed)
{
    std::vector<bool> done(size_t(records.size()), false);
    for (const qsizetype row : renamed) {
        if (row >= 0 && row < records.size())
            done[size_t(row)] = true;
    }
    // Paths need correcting only if a directory predicted as renamed is not among the renamed
    // rows; otherwise the predicted paths already hold.
    bool dirStayed = false;
    for (qsizetype row = 0; row < records.size() && !dirStayed; ++row) {
        const HRenameInfo *r = records.at(row);
        dirStayed = r && r->oldName().isEmpty() && !done[size_t(row)] &&
                    plan.predicted(row) == HOutcome::Renamed;
    }
    if (dirStayed)
        placeBelowRenamed(
            records, [&](qsizetype row) { return bool(done[size_t(row)]); }, false);
}

int HRun::execute(const QList<HBaseRule *> &rules, const QList<HRenameInfo *> &records,
                  const QList<bool> &visible,
                  const std::function<void(qsizetype, HOutcome, const QString &)> &done,
                  HExecuted *executed)
{
    HRenamePlan plan = preview(rules, records, visible);
    // Stopped before the first rename: every row that would take part stays.
    if (HTask::stopRequested()) {
        // The count covers visible rows with a record, whether or not done is given, and is
        // returned like a count of failures.
        int notTried = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (i < visible.size() && visible.at(i) && records.at(i)) {
                ++notTried;
                if (done)
                    done(i, HOutcome::Cancelled, QString());
            }
        }
        if (executed)
            executed->stopped = true;
        return notTried;
    }
    std::vector<qsizetype> renamed;
    const int failed = plan.execute(
        [&](qsizetype row, HOutcome outcome, const QString &why) {
            // Collected even without a done callback, since the path correction below depends on
            // it.
            if (outcome == HOutcome::Renamed)
                renamed.push_back(row);
            if (done)
                done(row, outcome, why);
        },
        executed);
    // Runs after all callbacks, so a record read inside done still shows its predicted path.
    showWhereEntriesWent(records, plan, renamed);
    return failed;
}
