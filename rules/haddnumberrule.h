#ifndef ZELVANE_RULES_HADDNUMBERRULE_H
#define ZELVANE_RULES_HADDNUMBERRULE_H

#include "rules/haddtextrule.h"

// Inserts a running number where the Add Text rule would insert its text.
class HAddNumberRule : public HAddTextRule
{
    Q_OBJECT

public:
    explicit HAddNumberRule(QObject *parent = nullptr);

    // The key of the type in configuration files and in both factories.
    static QString typeKey() { return QStringLiteral("AddNumber"); }

    int readXml(const QDomElement &rule) override;
    int writeXml(QDomElement &rules) override;
    QString description() override;
    int prepareText(HRenameInfo *info) override;

    int Start = 1;
    int Step = 1;
    int Zero = 0; // 0 no padding, > 0 that width, < 0 automatic width

private:
    qint64 m_lastNumber = 1; // the number made for the record being renamed
};

#endif
