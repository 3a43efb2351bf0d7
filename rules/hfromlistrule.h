#ifndef ZELVANE_RULES_HFROMLISTRULE_H
#define ZELVANE_RULES_HFROMLISTRULE_H

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include "engine/chain/hbaserule.h"

// Gives the rows the names of a list: the N-th row the list shows gets the N-th
// line, or each line "old<TAB>new" (or "old,new") renames the row now called old.
class HFromListRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HFromListRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("FromList"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *record, HRuleRun &run) override;
    QString description() override;

    // How lines find their rows: the values of Mode. Any other number goes by order.
    enum class Match
    {
        ByOrder = 1,
        ByOldName = 2
    };
    Match match() const
    {
        return Mode == int(Match::ByOldName) ? Match::ByOldName : Match::ByOrder;
    }
    void setMatch(Match value) { Mode = int(value); }

    // The lines of a list as the rule reads them: one a line, a carriage return
    // before the line feed dropped, a trailing empty line ignored.
    static QStringList lines(const QString &names);
    // The text of a list file: UTF-8 (with or without a byte order mark), UTF-16
    // with its mark, else GB18030, as Chinese spreadsheets save text and CSV.
    static QString decodeList(const QByteArray &bytes);

    // Stored settings, named as their XML elements; fields() gives their defaults.
    QString Names;
    int Mode;         // a Match
    int HandleSuffix; // > 0: a line is the whole name; else the suffix stays

private:
    // What a run works from, set up at its first record.
    struct Lines : HRuleRunState
    {
        bool prepared = false;
        QStringList lines;
        QHash<QString, QString> byOld; // ByOldName: the new name of each old one
        QSet<QString> used;            // ByOldName: the old names that found a row
        int unsplit = 0;               // ByOldName: lines without a separator
        qsizetype shown = 0;           // ByOrder: rows the list shows, so far in the run
    };
    void prepare(Lines &run) const;
    // Lines the run had no row for (ByOldName: lines that named no row or
    // could not be split); the run's remark counts them.
    int leftOver(const Lines &run) const;
};

#endif
