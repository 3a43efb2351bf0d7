#ifndef ZELVANE_ENGINE_HRUN_H
#define ZELVANE_ENGINE_HRUN_H

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

#include "engine/chain/hrulerun.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/houtcome.h"
#include "engine/record/hsearchsettings.h"
#include "engine/search/hsearch.h"

class HBaseRule;
class HRenameInfo;

// One run, as the window and zelvane-cli both do it: search, order, filter,
// rule chain and renames. Whatever both front ends show comes from here.
namespace HRun {

// An empty subdirectory (an entry of the top directory itself) shows as "/".
QString shownPath(const QString &path);

// Lists the entries the settings select, in the order the list shows them
// right after a search (sortAsShown).
HSearchResult search(const HSearchSettings &settings);
// Why a search cannot list this top directory, in the words the window and
// zelvane-cli show ("目录不存在：PATH", "不是目录：PATH", "无法读取目录：PATH");
// empty when it can.
QString topProblem(const QString &topPath);
// The entries given by path (a file manager's selection), one record each,
// in the order the list shows them (sortAsShown). Files always; directories
// only when target takes them; depth and filter do not apply. The records
// share one top, the deepest directory holding every entry's directory, so
// that a journal spans them; each is pinned to its entry as a search pins it,
// and renamed only within its own directory, as the plan renames any record.
// Each path's directory is resolved first as the system resolves it (links,
// and ".." after a link, followed), so records, top, journal and lock name
// real directories and a path given twice, in any spelling, is one record.
// problems gets a line for each path left out, in the order given
// ("找不到：PATH", the path as given). top gets the common top.
HRecords select(const QStringList &paths, HRenameTarget target, QStringList *problems,
                QString *top = nullptr);
// That order, which numbering follows: by subdirectory, then by name, each in
// natural order (HNaturalOrder); the top's own entries first, a directory
// before the entries below it.
void sortAsShown(HRecords &records);
QList<HRenameInfo *> pointers(const HRecords &records);

// The name filter, prepared once for the text and then tried on many records.
// Letter case does not count. The text holds patterns separated by ';', of
// which one must match. A pattern with '*' or '?' is a wildcard over the whole
// name (a directory's: the last part of its path); any other is a part of the
// file name or of the new subdirectory.
class NameFilter
{
public:
    explicit NameFilter(const QString &text);
    bool matches(const HRenameInfo &record) const;

private:
    std::vector<QStringMatcher> m_parts;
    std::vector<QRegularExpression> m_wildcards;
    bool m_all = true;
};

// Runs the chain over all records in order, hidden ones included: a running
// number counts them all. Each record's new values are what the last rule
// made of it; a stopped chain leaves the records as they were. Returns each
// rule's remark on its run (HRuleRun::remark), rule for rule.
QStringList runChain(const QList<HBaseRule *> &rules, const QList<HRenameInfo *> &records);

// Runs the chain as runChain and plans the renames of the records whose
// visible flag is set; nothing on disk changes. The plan predicts each
// visible row's outcome, and the execution keeps to it. remarks, if given,
// gets the chain's.
HRenamePlan preview(const QList<HBaseRule *> &rules, const QList<HRenameInfo *> &records,
                    const QList<bool> &visible, QStringList *remarks = nullptr);

// A directory row renames only itself, and what lies below it goes along: the
// new paths of all records are set to where their entries end up, with the
// directories above them renamed as the plan predicts. preview does this.
void showWhereEntriesGo(const QList<HRenameInfo *> &records, const HRenamePlan &plan);
// After the plan was carried out: where a directory's rename did not happen
// (failed, cancelled), what lies below it is shown where it still is.
// `renamed` holds the rows the execution renamed. execute does this.
void showWhereEntriesWent(const QList<HRenameInfo *> &records, const HRenamePlan &plan,
                          const std::vector<qsizetype> &renamed);

// Runs the chain and the plan anew (the rules may have changed since a
// preview) and renames as planned; done gets every visible record's index,
// outcome and the reason of a failure or refusal; executed, if given, where
// the journal is. Returns how many visible rows were refused or failed.
int execute(const QList<HBaseRule *> &rules, const QList<HRenameInfo *> &records,
            const QList<bool> &visible,
            const std::function<void(qsizetype, HOutcome, const QString &)> &done,
            HExecuted *executed = nullptr);

} // namespace HRun

#endif
