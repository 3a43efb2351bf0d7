#ifndef ZELVANE_ENGINE_HBASERULE_H
#define ZELVANE_ENGINE_HBASERULE_H

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>

#include "engine/chain/hrulefield.h"

class HRenameInfo;

// One step of the rule chain: copies the records it is given, renames each
// copy and keeps the copies for the next step.
class HBaseRule : public QObject
{
    Q_OBJECT

public:
    explicit HBaseRule(QObject *parent = nullptr);
    ~HBaseRule() override;

    // RuleType, RuleName and then every field of fields(), in that order.
    virtual int readXml(const QDomElement &rule);
    virtual int writeXml(QDomElement &rules);
    // The stored settings of the rule, in the order they are written.
    virtual const HRuleFields &fields() const;
    virtual int process(const QList<HRenameInfo *> &input);
    // As process, over the results of the rule before this one in a chain,
    // which this rule takes over instead of copying: each record's new values
    // become its old ones.
    int processTaken(QList<HRenameInfo *> records);
    virtual int renameOne(HRenameInfo *info);
    virtual QString description();
    // What the rule lacks to do its work, in words (data that is not installed);
    // empty when nothing. A rule that lacks it changes no name.
    virtual QString missingData();
    // Which of the rule's settings cannot work, in words (a regular expression
    // that is no valid one); empty when all can. Such a rule changes no name.
    virtual QString invalidSetting() const;

    // A rule of the same kind with the same settings and no results: what a
    // run on another thread works with while the user edits the original.
    // Null for a kind this build does not know.
    HBaseRule *clone() const;
    // Takes over what a run of its clone found that the description tells
    // (the lines a list of names had left over); most rules keep nothing.
    virtual void takeRunResults(const HBaseRule &ran) { Q_UNUSED(ran); }

    QString ruleType() const { return m_ruleType; }
    QString ruleName() const { return m_ruleName; }
    void clearResults();

    QList<HRenameInfo *> resultList; // owned
    int successCount = 0;
    int currentIndex = 0;

protected:
    // The tail of every rule's constructor: the kind's key and name, and every
    // field at its default.
    void setKind(const QString &typeKey);
    int runOver(QList<HRenameInfo *> records);

    QString m_ruleType = QLatin1String("");
    QString m_ruleName = QLatin1String("");
};

#endif
