#ifndef ZELVANE_ENGINE_HRENAMESTEP_H
#define ZELVANE_ENGINE_HRENAMESTEP_H

#include <QByteArray>
#include <QString>

#include <vector>

#include "engine/system/hfilesystem.h"
#include "engine/record/houtcome.h"
#include "engine/record/hrelativepath.h"
#include "engine/record/hrenameinfo.h"

// One row's rename as HRenamePlan decides it, HRenameSchedule orders it and
// HRenameExecutor carries it out.
struct HRenameStep
{
    const HRenameInfo *record = nullptr;
    qsizetype row = -1;
    HOutcome outcome = HOutcome::Preview;
    QString reason;
    bool isDir = false;
    bool pinned = false;
    bool caseOnly = false;    // old and new name differ in letter case only
    bool throughTemp = false; // `to` names this very entry (letter case only)
    HEntryStamp stamp;
    int dir = -1;                   // the directory it is renamed in (the plan's table)
    QByteArray from;                // its name there now
    QByteArray to;                  // its new name there
    qsizetype freedBy = -1;         // step whose rename frees `to`
    std::vector<qsizetype> parents; // steps renaming a directory above, whose new name it assumes

    // The row's path below the top, as reasons name it.
    QString shown() const { return HRelativePath::shown(record->oldPath(), record->oldName()); }
};

// A path or a name as a reason quotes it.
inline QString quotedInReason(const QString &text)
{
    return QStringLiteral("“%1”").arg(text);
}

#endif
