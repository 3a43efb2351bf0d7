#include "rules/haddtimerule.h"

#include "engine/hrenameinfo.h"

HAddTimeRule::HAddTimeRule(QObject *parent) : HAddTextRule(parent)
{
    m_ruleType = QStringLiteral("AddTime");
    m_ruleName = QStringLiteral("添加时间");
}

int HAddTimeRule::readXml(const QDomElement &rule)
{
    return HAddTextRule::readXml(rule);
}

int HAddTimeRule::writeXml(QDomElement &rules)
{
    return HAddTextRule::writeXml(rules);
}

QString HAddTimeRule::description()
{
    return QLatin1String("");
}

int HAddTimeRule::prepareText(HRenameInfo *)
{
    return 0;
}
