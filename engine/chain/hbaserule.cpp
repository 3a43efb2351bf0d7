#include "engine/chain/hbaserule.h"

#include <QDomDocument>

#include <utility>

#include "engine/chain/hrulekind.h"
#include "engine/chain/hrulemgr.h"
#include "engine/chain/hxmlfield.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/htask.h"

HBaseRule::HBaseRule(QObject *parent) : QObject(parent) {}

HBaseRule::~HBaseRule()
{
    clearResults();
}

void HBaseRule::setKind(const QString &typeKey)
{
    m_ruleType = typeKey;
    if (const HRuleKind *kind = HRuleKinds::find(typeKey))
        m_ruleName = kind->name;
    for (const HRuleField &field : fields())
        field.setDefault(*this);
}

const HRuleFields &HBaseRule::fields() const
{
    static const HRuleFields none;
    return none;
}

int HBaseRule::readXml(const QDomElement &rule)
{
    readTextElement(rule, QStringLiteral("RuleType"), m_ruleType);
    readTextElement(rule, QStringLiteral("RuleName"), m_ruleName);
    for (const HRuleField &field : fields())
        field.read(*this, rule);
    return 0;
}

int HBaseRule::writeXml(QDomElement &rules)
{
    QDomElement rule = rules.ownerDocument().createElement(QStringLiteral("rule"));
    rules.appendChild(rule);
    appendTextElement(rule, QStringLiteral("RuleType"), m_ruleType);
    appendTextElement(rule, QStringLiteral("RuleName"), m_ruleName);
    for (const HRuleField &field : fields())
        field.append(*this, rule);
    return 0;
}

int HBaseRule::process(const QList<HRenameInfo *> &input)
{
    // The copies are made before the old results go: the input may be this
    // very rule's last results, when one rule stands twice in a chain.
    QList<HRenameInfo *> copies;
    copies.reserve(input.size());
    for (const HRenameInfo *previous : input) {
        auto *info = new HRenameInfo;
        if (previous)
            info->initFromPrevious(*previous);
        copies.append(info);
    }
    return runOver(std::move(copies));
}

int HBaseRule::processTaken(QList<HRenameInfo *> records)
{
    for (HRenameInfo *info : std::as_const(records)) {
        info->setOldPath(info->newPath());
        info->setOldName(info->newName());
        info->setNewPath(QString());
        info->setNewName(QString());
    }
    return runOver(std::move(records));
}

int HBaseRule::runOver(QList<HRenameInfo *> records)
{
    clearResults();
    resultList = std::move(records);
    successCount = 0;
    HTask::begin(HTaskStep::Preview, resultList.size());
    for (currentIndex = 0; currentIndex < resultList.size(); ++currentIndex) {
        // Stopped: the chain's results are dropped, whatever rule they came to.
        if ((currentIndex & 1023) == 0 && HTask::stopRequested())
            break;
        if (renameOne(resultList.at(currentIndex)) >= 0)
            ++successCount;
        HTask::advance();
    }
    return successCount;
}

HBaseRule *HBaseRule::clone() const
{
    HBaseRule *copy = HRuleMgr::createRule(m_ruleType);
    if (!copy)
        return nullptr;
    // The settings go through the stored form, the one place that knows them all.
    QDomDocument doc;
    QDomElement rules = doc.createElement(QStringLiteral("rules"));
    const_cast<HBaseRule *>(this)->writeXml(rules);
    copy->readXml(rules.firstChildElement());
    return copy;
}

int HBaseRule::renameOne(HRenameInfo *)
{
    return -1;
}

QString HBaseRule::description()
{
    return QLatin1String("");
}

QString HBaseRule::missingData()
{
    return QString();
}

QString HBaseRule::invalidSetting() const
{
    return QString();
}

void HBaseRule::clearResults()
{
    qDeleteAll(resultList);
    resultList.clear();
}
