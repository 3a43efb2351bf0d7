#ifndef ZELVANE_RULES_HADDTEXTRULE_H
#define ZELVANE_RULES_HADDTEXTRULE_H

#include <QStringList>

#include "engine/chain/hbaserule.h"

// Inserts a fixed text; owns the insertion position model of the whole Add family.
class HAddTextRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HAddTextRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("AddText"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *info, HRuleRun &run) override;
    QString description() override;
    // The text this record gets: AddText here, made per record in the subclasses.
    virtual QString textFor(HRenameInfo *info, HRuleRun &run);

    // Where the text goes: the values of Refer. Any other number inserts nothing.
    enum class Place
    {
        AtPosition = 1,
        BeforeText = 2,
        BetweenTexts = 3,
        AfterText = 4
    };
    Place place() const { return Place(Refer); }
    void setPlace(Place value) { Refer = int(value); }

    // Stored settings, named as their XML elements; fields() gives their defaults.
    QString AddText;
    int Refer; // a Place
    int Position;
    QString ReferText;
    QString ReferText2;

protected:
    // Refer, Position, ReferText, ReferText2: the placement every Add rule stores
    // (after AddText in this one).
    static const HRuleFields &placementFields();
    // Fills a description pattern: first the place arguments of the current place
    // (Position; ReferText; ReferText, ReferText2, Position; ReferText), then `more`.
    QString describePlace(const QString &pattern, const QStringList &more) const;

    // Where the text goes into `text`, or -1 for nowhere.
    qsizetype insertionIndex(const QString &text) const;
};

#endif
