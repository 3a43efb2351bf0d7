/*
 * Renames one entry in an open directory, comparing its stamp before and after, since the name can
 * change hands in between. One int carries the answer: 0, a positive error number or a negative
 * constant, which failText() puts into words.
 */
#include "engine/plan/hpinnedrename.h"

#include <QFile>

#include <sys/stat.h>

#include "engine/journal/hjournal.h"

int HPinnedRename::rename(const HDirHandle &dir, const QByteArray &from, const QByteArray &to,
                          bool isDir, const HEntryStamp *pin)
{
    if (pin) {
        HEntryStamp now;
        if (const int error = dir.stampOf(from, now))
            return error;
        if (!now.sameEntry(*pin))
            return kNotTheEntry;
    }
    HJournal::testPoint(HJournal::TestPoint::PinChecked);
    if (const int error = dir.renameNoReplace(from, to, isDir))
        return error;
    // Without a pin there is no identity to compare, so the rename stands.
    if (!pin)
        return 0;
    // One statx: whatever the rename moved now has the new name.
    HEntryStamp moved;
    if (dir.stampOf(to, moved) != 0)
        return kNotTheEntry; // gone again at once: nothing there to put back
    if (moved.sameEntry(*pin))
        return 0;
    // The type comes from the moved entry, not isDir: a directory may have replaced a file. If
    // from is taken again, the entry stays under to.
    return dir.renameNoReplace(to, from, moved.type == S_IFDIR) == 0 ? kStrangerBack
                                                                     : kStrangerStayed;
}

QString HPinnedRename::quoted(const QByteArray &name)
{
    return QStringLiteral("“%1”").arg(HFileSystem::decodeName(name));
}

// Pass the same from and to as the failed rename() got, since the stranger texts name where the
// entry is now.
QString HPinnedRename::failText(int error, const QByteArray &from, const QByteArray &to)
{
    switch (error) {
    case kNotTheEntry:
        return QStringLiteral("条目已被移动或替换");
    case kStrangerBack:
        return QStringLiteral("条目在改名的一刻被替换，换入的条目已改回%1").arg(quoted(from));
    case kStrangerStayed:
        return QStringLiteral("条目在改名的一刻被替换，换入的条目留在%1").arg(quoted(to));
    default:
        return HFileSystem::errorText(error);
    }
}
