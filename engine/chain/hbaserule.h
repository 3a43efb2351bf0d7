#ifndef ZELVANE_ENGINE_HBASERULE_H
#define ZELVANE_ENGINE_HBASERULE_H

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>

#include "engine/chain/hrulefield.h"
#include "engine/chain/hrulerun.h"

class HRenameInfo;

// One step of the rule chain: its settings, and how it renames a copy of each
// record it is given. A rule keeps nothing of a run: what a run needs beyond
// the settings comes with it (HRuleRun) and what it makes goes back to the
// caller (HRuleOutput), so one rule may run on another thread while its
// original is edited, or stand twice in a chain.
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
    // Renames a copy of each record; the input stays as it was.
    HRuleOutput process(const QList<HRenameInfo *> &input);
    // As process, over the results of the rule before this one in a chain,
    // which this rule takes over instead of copying: each record's new values
    // become its old ones.
    HRuleOutput processTaken(HRecords records);
    // Renames one record where it is; less than 0 where the rule could not.
    virtual int renameOne(HRenameInfo *info, HRuleRun &run);
    virtual QString description();
    // What the rule lacks to do its work, in words (data that is not installed);
    // empty when nothing. A rule that lacks it changes no name.
    virtual QString missingData();
    // Which of the rule's settings cannot work, in words (a regular expression
    // that is no valid one); empty when all can. Such a rule changes no name.
    virtual QString invalidSetting() const;

    // A rule of the same kind with the same settings: what a run on another
    // thread works with while the user edits the original. Null for a kind
    // this build does not know.
    HBaseRule *clone() const;

    QString ruleType() const { return m_ruleType; }
    QString ruleName() const { return m_ruleName; }

protected:
    // The tail of every rule's constructor: the kind's key and name, and every
    // field at its default.
    void setKind(const QString &typeKey);
    HRuleOutput runOver(HRecords records);

    QString m_ruleType = QLatin1String("");
    QString m_ruleName = QLatin1String("");
};

#endif
