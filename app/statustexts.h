#ifndef ZELVANE_APP_STATUSTEXTS_H
#define ZELVANE_APP_STATUSTEXTS_H

#include <QMap>
#include <QString>
#include <QStringList>

#include "engine/journal/hundo.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/houtcome.h"
#include "engine/record/hsearchsettings.h"

class HJournal;
struct ListResult;
struct ExecutionResult;
struct UndoResult;

// Every sentence the window's status bar and its questions say of a step, as
// plain functions of what the step returned: the counts are the result's own.
namespace StatusTexts {

// A step that changes the list or the disk has started.
QString running(const QString &step);
// A search's or a selection's rows; `shown` of them pass the name filter.
QString listed(const ListResult &result, int shown, double seconds);
// Paths a selection left out make its line a problem.
bool listedIsProblem(const ListResult &result);
QString listCancelled(bool selection);
// An empty directory field: nothing searched.
QString nothingSearched();
QString filtered(int shown, int rows);
QString deleted(int deleted, int rows, int shown);
QString previewed(const HRenamePlan::Counts &counts, double seconds);
QString executed(const ExecutionResult &result, double seconds);
// An execution asked for where no row would be renamed.
QString nothingToRename();
QString undone(const UndoResult &result, double seconds);
QString undoRefused(const QString &why);
QString nothingToUndo();

// What the user should not miss, a line each: what a search could not read or
// a selection left out, and what rules lacked for rows of the last preview.
QStringList listWarnings(const ListResult &result);
QStringList previewWarnings(const QMap<QString, int> &notes);

QString executeQuestion(HRenameTarget target, const HRenamePlan::Counts &counts);
QString undoQuestion(const HJournal &journal);
QString unfinishedQuestion(const HJournal &journal, int moved);

} // namespace StatusTexts

#endif
