#include "rules/haddtextrule.h"

#include "engine/hrenameinfo.h"

HAddTextRule::HAddTextRule(QObject *parent) : HBaseRule(parent)
{
    m_ruleType = QStringLiteral("AddText");
    m_ruleName = QStringLiteral("添加文本");
}

int HAddTextRule::readXml(const QDomElement &rule)
{
    return HBaseRule::readXml(rule);
}

int HAddTextRule::writeXml(QDomElement &rules)
{
    return HBaseRule::writeXml(rules);
}

QString HAddTextRule::description()
{
    return QLatin1String("");
}

int HAddTextRule::renameOne(HRenameInfo *info)
{
    info->setNewPath(info->oldPath());
    info->setNewName(info->oldName());
    return 0;
}

int HAddTextRule::prepareText(HRenameInfo *)
{
    return 0;
}

QDomElement HAddTextRule::writeAddTextXml(QDomElement &rules)
{
    return appendRuleElement(rules);
}
