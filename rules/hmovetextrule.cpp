#include "rules/hmovetextrule.h"

#include "engine/hrenameinfo.h"

HMoveTextRule::HMoveTextRule(QObject *parent) : HBaseRule(parent)
{
    m_ruleType = QStringLiteral("MoveText");
    m_ruleName = QStringLiteral("移动文件名中的文字");
}

int HMoveTextRule::readXml(const QDomElement &rule)
{
    return HBaseRule::readXml(rule);
}

int HMoveTextRule::writeXml(QDomElement &rules)
{
    return HBaseRule::writeXml(rules);
}

QString HMoveTextRule::description()
{
    return QLatin1String("");
}

int HMoveTextRule::renameOne(HRenameInfo *info)
{
    info->setNewPath(info->oldPath());
    info->setNewName(info->oldName());
    return 0;
}
