#ifndef ZELVANE_ENGINE_HBASERULE_H
#define ZELVANE_ENGINE_HBASERULE_H

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>

class HRenameInfo;

// One step of the rule chain: copies the records it is given, renames each
// copy and keeps the copies for the next step.
class HBaseRule : public QObject
{
    Q_OBJECT

public:
    explicit HBaseRule(QObject *parent = nullptr);
    ~HBaseRule() override;

    virtual int readXml(const QDomElement &rule);
    virtual int writeXml(QDomElement &rules);
    virtual int process(const QList<HRenameInfo *> &input);
    // As process, over the results of the rule before this one in a chain,
    // which this rule takes over instead of copying: each record's new values
    // become its old ones.
    int processTaken(QList<HRenameInfo *> records);
    virtual int renameOne(HRenameInfo *info);
    virtual QString description();

    QString ruleType() const { return m_ruleType; }
    QString ruleName() const { return m_ruleName; }
    void clearResults();

    QList<HRenameInfo *> resultList; // owned
    int successCount = 0;
    int currentIndex = 0;

protected:
    int runOver(QList<HRenameInfo *> records);

    // Appends the rule element with RuleType and RuleName; the caller adds its own fields.
    QDomElement appendRuleElement(QDomElement &rules) const;
    void readCommon(const QDomElement &rule);

    QString m_ruleType = QLatin1String("");
    QString m_ruleName = QLatin1String("");
};

#endif
