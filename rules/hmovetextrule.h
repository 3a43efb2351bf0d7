#ifndef ZELVANE_RULES_HMOVETEXTRULE_H
#define ZELVANE_RULES_HMOVETEXTRULE_H

#include "engine/chain/hbaserule.h"

// Cuts a span out of a file name and puts it back elsewhere in the same name.
class HMoveTextRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HMoveTextRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("MoveText"); }

    const HRuleFields &fields() const override;
    int renameOne(HRenameInfo *info, HRuleRun &run) override;
    QString description() override;

    // How the span and its new place are found: the values of Refer. Any other number
    // moves nothing.
    enum class MoveBy
    {
        Texts = 1,
        Positions = 2
    };
    MoveBy moveBy() const { return MoveBy(Refer); }
    void setMoveBy(MoveBy value) { Refer = int(value); }

    // Stored settings, named as their XML elements; fields() gives their defaults.
    int Refer; // a MoveBy
    int SrcTextIndex;
    QString SrcFrontText;
    QString SrcEndText;
    int DstTextIndex;
    QString DstText;
    int StartPos;
    int EndPos;
    int DstPos;

private:
    // Both change `text` only when the span has been put back in full.
    void moveByTexts(QString &text) const;
    void moveByPositions(QString &text) const;
};

#endif
