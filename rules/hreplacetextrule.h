#ifndef ZELVANE_RULES_HREPLACETEXTRULE_H
#define ZELVANE_RULES_HREPLACETEXTRULE_H

#include "engine/hbaserule.h"

// The part of a file name before its last dot (a leading dot starts no suffix).
QString splitBaseName(const QString &fileName);
// The part after that dot, or empty when there is none.
QString splitSuffix(const QString &fileName);

// Replaces every, the first or the last occurrence of a text.
class HReplaceTextRule : public HBaseRule
{
    Q_OBJECT

public:
    explicit HReplaceTextRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("ReplaceText"); }

    int readXml(const QDomElement &rule) override;
    int writeXml(QDomElement &rules) override;
    int renameOne(HRenameInfo *info) override;
    QString description() override;

    int Action = 1; // 1 all, 2 first, 3 last
    QString Before = QLatin1String("");
    QString After = QLatin1String("");
    int HandleSuffix = 1; // > 0: the suffix takes part

private:
    void replaceIn(QString &text) const;
};

#endif
