#ifndef ZELVANE_RULES_HADDTEXTRULE_H
#define ZELVANE_RULES_HADDTEXTRULE_H

#include <QStringList>

#include "engine/hbaserule.h"

// Inserts a fixed text; owns the insertion position model of the whole Add family.
class HAddTextRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HAddTextRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("AddText"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *info) override;
    QString description() override;
    // Sets AddText for the record about to be renamed; the subclasses compute it.
    virtual int prepareText(HRenameInfo *info);

    // Stored settings, named as their XML elements; fields() gives their defaults.
    QString AddText;
    int Refer; // 1 position, 2 in front of ReferText, 3 between texts, 4 after ReferText
    int Position;
    QString ReferText;
    QString ReferText2;

protected:
    // Fills a description pattern: first the place arguments of the current Refer
    // (Position; ReferText; ReferText, ReferText2, Position; ReferText), then `more`.
    QString describePlace(const QString &pattern, const QStringList &more) const;

private:
    // Where AddText goes into `text`, or -1 for nowhere.
    qsizetype insertionIndex(const QString &text) const;
};

#endif
