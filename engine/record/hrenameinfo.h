#ifndef ZELVANE_ENGINE_HRENAMEINFO_H
#define ZELVANE_ENGINE_HRENAMEINFO_H

#include <QByteArray>
#include <QFileInfo>
#include <QSharedDataPointer>
#include <QString>

#include <optional>

#include "engine/system/hfilesystem.h"

// Removes characters of `chars` from both ends of `str`; returns how many went.
int trimChars(QString &str, const QString &chars);

// Joins path parts with single '/' separators. Empty parts vanish; the leading
// '/' of an absolute Unix first part is kept (drive letters need no help). Only
// separators are trimmed from the parts: on Linux a backslash is part of a name.
QString joinPath(const QString &part1, const QString &part2);
QString joinPath(const QString &part1, const QString &part2, const QString &part3);

// One entry below the top directory, before (old) and after (new) a rule step.
// A record with an empty old name stands for a directory.
class HRenameInfo
{
public:
    HRenameInfo();
    HRenameInfo(const HRenameInfo &other);
    HRenameInfo &operator=(const HRenameInfo &other);
    HRenameInfo(HRenameInfo &&other) noexcept;
    HRenameInfo &operator=(HRenameInfo &&other) noexcept;
    ~HRenameInfo();
    // Whether both stand for the same data (neither changed since one was copied).
    bool sharesDataWith(const HRenameInfo &other) const { return d == other.d; }

    // The entry's QFileInfo, made when first asked for: most records of a
    // large search never need one (it weighs about half a kilobyte).
    QFileInfo *getFileInfo();
    const QFileInfo *getFileInfo() const;
    void setFileInfo(const QFileInfo &info);
    // The entry as a listing found it: the directory's path, shared by the
    // records of one listing, and the entry's name.
    void setEntry(const QString &dir, const QString &name);
    // The path of the entry as found.
    QString entryPath() const;
    bool sameEntry(const HRenameInfo &other) const;
    // Size and times of the entry as found, read once when first asked for.
    const HEntryFacts &facts() const;
    // For an entry that moved before its facts were read: what was read where it is now.
    void setFacts(const HEntryFacts &facts) { d->m_facts = facts; }

    int depth() const { return d->m_depth; }
    void setDepth(int depth) { d->m_depth = depth; }
    QString topPath() const { return d->m_topPath; }
    void setTopPath(const QString &path) { assign(&Data::m_topPath, path); }
    QString oldPath() const { return d->m_oldPath; }
    void setOldPath(const QString &path) { assign(&Data::m_oldPath, path); }
    QString oldName() const { return d->m_oldName; }
    void setOldName(const QString &name) { assign(&Data::m_oldName, name); }
    QString newPath() const { return d->m_newPath; }
    void setNewPath(const QString &path) { assign(&Data::m_newPath, path); }
    QString newName() const { return d->m_newName; }
    void setNewName(const QString &name) { assign(&Data::m_newName, name); }
    // The texts the name filter reads, without a copy: a loop over many
    // records asks the memory for them some records ahead.
    const QString &oldNameText() const { return d->m_oldName; }
    const QString &newPathText() const { return d->m_newPath; }
    // Why a rule of the chain left the name as it was for want of something
    // it needs ("没有拍摄时间"); empty otherwise. Shown with the row's status.
    QString note() const { return d->m_note; }
    void setNote(const QString &note) { assign(&Data::m_note, note); }
    // Whether the list shows the row (the name filter hides some): a rule that
    // goes by the rows the user sees counts only these. Every rule step carries it.
    bool isShown() const { return d->m_shown; }
    void setShown(bool shown)
    {
        if (d.constData()->m_shown != shown)
            d->m_shown = shown;
    }

    // Fills the old values from the entry and topPath as the search does;
    // returns false (and changes nothing) when the entry is neither file nor directory.
    bool fillOldFromFileInfo();

    // What the step before made becomes old: the start of the next step.
    void advance();
    void initFromPrevious(const HRenameInfo &previous);
    // Takes a chain's result for this record's entry; the rvalue form takes
    // its data over instead of copying it.
    void copyResult(const HRenameInfo &result);
    void copyResult(HRenameInfo &&result);

    // Ties the record to the entry a directory listing found: doRename then
    // renames that very entry or nothing, never one that has taken its name
    // since.
    void pinListed(const HListedEntry &entry);

    // 1 renamed, 0 nothing to do, -1 failed (nothing touched).
    int doRename();

    // The entry's path as the system spells it (HFileSystem::encodeName).
    QByteArray systemPath() const;
    // Opens the entry to read what it holds, by systemPath: only a regular
    // file, and where the record is pinned, only the entry it is pinned to.
    // Empty once open; else why not, in words.
    QString openToRead(HReadFile &file) const;
    // The entry was renamed, or a directory above it was: the record now stands
    // for it at `dir` + `name` (as HFileSystem::decodeName spells them). Its old
    // values say where it is; the new values say the same, or, with
    // `newWasBefore`, where it was until now (a row that shows what an undo
    // took back).
    void moveTo(const QString &dir, const QString &name, bool newWasBefore);

    // What the listing found (or, unpinned, what the entry is now).
    HEntryKind kind() const;
    bool isPinned() const { return d->m_pin.pinned; }
    const HEntryStamp &stamp() const { return d->m_pin.stamp; }

    // How many records' data exist in the process: what a test reads to
    // see that a step shares the records it was given instead of copying them.
    static qsizetype liveData();

private:
    // The entry as the listing found it; every rule step carries it along.
    struct Pin
    {
        bool pinned = false;
        HEntryStamp stamp;
        HEntryKind kind = HEntryKind::Unknown;
    };
    struct Data : QSharedData
    {
        Data();
        Data(const Data &other);
        ~Data();

        // The entry's QFileInfo and facts are filled when first asked for,
        // where the record is (the step's thread reads only what the window's
        // filled before, and the other way round).
        mutable std::optional<QFileInfo> m_fileInfo;
        QString m_entryDir;
        QString m_entryName; // null when the entry came as a QFileInfo
        mutable HEntryFacts m_facts;
        int m_depth = 0;
        QString m_topPath;
        QString m_oldPath;
        QString m_oldName;
        QString m_newPath;
        QString m_newName;
        QString m_note;
        bool m_shown = true;
        Pin m_pin;
    };
    // Setting a text to what it is leaves the data shared.
    void assign(QString Data::*field, const QString &value)
    {
        if (d.constData()->*field != value)
            d.data()->*field = value;
    }

    // Shared between copies until one of them changes: a step takes a copy of
    // every row's record for the price of a reference count, and the copy it
    // renames becomes its own on its own thread.
    QSharedDataPointer<Data> d;
};

#endif
