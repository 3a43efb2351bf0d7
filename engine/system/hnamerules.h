#ifndef ZELVANE_ENGINE_HNAMERULES_H
#define ZELVANE_ENGINE_HNAMERULES_H

#include <QByteArray>
#include <QString>

// What a file system takes as a name where it takes less than every byte but
// '/' and NUL: the removable media's FAT, exFAT and NTFS, through the kernel
// or FUSE. Found from statfs and, for those, a probe in the directory (a
// file of our own made, renamed and removed there), once per file system.
struct HNameRules
{
    bool ignoresCase = false;  // "A.jpg" names the entry "a.JPG"
    bool foldsUnicode = false; // ... and "É" the entry "é", not ASCII letters alone
    bool windowsNames = false; // refuses " * : < > ? \ | and control characters,
                               // and a name ending in '.' or ' ' (the kernel's vfat drops them)
    bool asciiOnly = false;    // takes ASCII names alone
    int maxUnits = 0;          // longest name in UTF-16 units; 0: in bytes as elsewhere
    // No rename of a directory that cannot replace: neither RENAME_NOREPLACE
    // nor a rename over an empty directory of our own (fusefat).
    bool dirsStay = false;

    bool restricts() const { return ignoresCase || windowsNames || asciiOnly || maxUnits > 0; }

    // Why the file system would refuse `name`; empty where it takes it.
    QString refusal(const QString &name) const;
    // The key two names share when this file system takes them for one.
    QByteArray key(const QByteArray &name) const;
};

namespace HFileSystem {

// The rules of the file system the directory lies on (none for one that takes
// any name, or a directory that cannot be opened).
HNameRules nameRulesOf(const QByteArray &dir);
// Test hook: forget what was found, so the next call looks again.
void forgetNameRules();

} // namespace HFileSystem

#endif
