#ifndef ZELVANE_ENGINE_HSEARCH_H
#define ZELVANE_ENGINE_HSEARCH_H

#include <QString>
#include <QStringList>

#include "engine/chain/hrulerun.h"
#include "engine/record/hsearchsettings.h"

// What a search found.
struct HSearchResult
{
    // The top as the records spell it (separators cleaned).
    QString topPath;
    // In the walk's order: an entry, then everything below it, then its next sibling.
    HRecords records;
    // What it could not reach, a line each in the words both front ends show:
    // directories it could not read (or, where the system gives no way past
    // PATH_MAX, paths too long to enter).
    QStringList unreadable;
};

namespace HSearch {

// The records of every entry below the top that the settings select.
HSearchResult walk(HSearchSettings settings);

} // namespace HSearch

#endif
