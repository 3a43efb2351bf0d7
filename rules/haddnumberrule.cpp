#include "rules/haddnumberrule.h"

#include "engine/hrenameinfo.h"

HAddNumberRule::HAddNumberRule(QObject *parent) : HAddTextRule(parent)
{
    m_ruleType = QStringLiteral("AddNumber");
    m_ruleName = QStringLiteral("添加数字");
}

int HAddNumberRule::readXml(const QDomElement &rule)
{
    return HAddTextRule::readXml(rule);
}

int HAddNumberRule::writeXml(QDomElement &rules)
{
    return HAddTextRule::writeXml(rules);
}

QString HAddNumberRule::description()
{
    return QLatin1String("");
}

int HAddNumberRule::prepareText(HRenameInfo *)
{
    return 0;
}
