#include "engine/chain/hbaserule.h"

#include <utility>

#include "engine/chain/hrulekind.h"
#include "engine/chain/hxmlfield.h"
#include "engine/record/hrenameinfo.h"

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
    for (currentIndex = 0; currentIndex < resultList.size(); ++currentIndex) {
        if (renameOne(resultList.at(currentIndex)) >= 0)
            ++successCount;
    }
    return successCount;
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
