#ifndef ZELVANE_RULES_HADDINFORULE_H
#define ZELVANE_RULES_HADDINFORULE_H

#include "rules/haddtextrule.h"

// Inserts one piece of information about the file (its folder's name, a music
// tag, the camera, the image size, the length of the audio, a content hash)
// where the Add Text rule would insert its text. The file is read only for the
// rows the list shows and where the placement finds a place.
class HAddInfoRule : public HAddTextRule
{
    Q_OBJECT

public:
    explicit HAddInfoRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("AddInfo"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *record, HRuleRun &run) override;
    QString description() override;

    // What goes in: the values of Source, in the order of the dialog's list. Any
    // other number takes the directory's name, the default.
    enum class Info
    {
        DirName = 1,
        Artist = 2,
        Album = 3,
        Title = 4,
        Track = 5,
        Year = 6,
        Camera = 7,
        ImageSize = 8,
        Duration = 9,
        Hash = 10
    };
    Info info() const;
    void setInfo(Info value) { Source = int(value); }
    // As the dialog's list names it.
    static QString infoName(Info what);

    // The information of the record's entry, cleaned for a name ('/' and NUL made '_',
    // spaces at both ends dropped); empty when the entry lacks it. Read from
    // the entry itself (HRenameInfo::openToRead): a regular file, the one the
    // record is pinned to. why, if given, gets why it could not be read, where
    // there is more to say than that the file lacks it.
    static QString read(Info what, const HRenameInfo &record, QString *why = nullptr);
    // The content hash reads no file larger than this.
    static constexpr qint64 kHashLimit = qint64(4) * 1024 * 1024 * 1024;
    static void setHashLimit(qint64 bytes);

    // Stored settings, named as their XML elements (the placement ones inherited,
    // AddText not stored); fields() gives their defaults.
    int HandleSuffix; // > 0: the suffix is part of the name the placement counts in
    int Source;       // a Source
    QString Missing;  // inserted when the entry lacks the information; empty: no change
};

#endif
