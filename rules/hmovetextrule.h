#ifndef ZELVANE_RULES_HMOVETEXTRULE_H
#define ZELVANE_RULES_HMOVETEXTRULE_H

#include "engine/hbaserule.h"

// Cuts a span out of a file name and puts it back elsewhere in the same name.
class HMoveTextRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HMoveTextRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("MoveText"); }

    int readXml(const QDomElement &rule) override;
    int writeXml(QDomElement &rules) override;
    int renameOne(HRenameInfo *info) override;
    QString description() override;

    int Refer = 1; // 1 by texts, 2 by positions
    int SrcTextIndex = 2;
    QString SrcFrontText = QStringLiteral("【");
    QString SrcEndText = QStringLiteral("】");
    int DstTextIndex = 1;
    QString DstText = QStringLiteral("】");
    int StartPos = 1;
    int EndPos = 10;
    int DstPos = 20;

private:
    // Both change `text` only when the span has been put back in full.
    void moveByTexts(QString &text) const;
    void moveByPositions(QString &text) const;
};

#endif
