#include "rules/hremovetextrule.h"

#include "engine/hrenameinfo.h"

HRemoveTextRule::HRemoveTextRule(QObject *parent) : HBaseRule(parent)
{
    m_ruleType = QStringLiteral("RemoveText");
    m_ruleName = QStringLiteral("删除文本");
}

int HRemoveTextRule::readXml(const QDomElement &rule)
{
    return HBaseRule::readXml(rule);
}

int HRemoveTextRule::writeXml(QDomElement &rules)
{
    return HBaseRule::writeXml(rules);
}

QString HRemoveTextRule::description()
{
    return QLatin1String("");
}

int HRemoveTextRule::renameOne(HRenameInfo *info)
{
    info->setNewPath(info->oldPath());
    info->setNewName(info->oldName());
    return 0;
}
