#include "rules/hreplacetextrule.h"

#include "engine/hrenameinfo.h"

HReplaceTextRule::HReplaceTextRule(QObject *parent) : HBaseRule(parent)
{
    m_ruleType = QStringLiteral("ReplaceText");
    m_ruleName = QStringLiteral("替换文本");
}

int HReplaceTextRule::readXml(const QDomElement &rule)
{
    return HBaseRule::readXml(rule);
}

int HReplaceTextRule::writeXml(QDomElement &rules)
{
    return HBaseRule::writeXml(rules);
}

QString HReplaceTextRule::description()
{
    return QLatin1String("");
}

int HReplaceTextRule::renameOne(HRenameInfo *info)
{
    info->setNewPath(info->oldPath());
    info->setNewName(info->oldName());
    return 0;
}

QString splitBaseName(const QString &fileName)
{
    return fileName;
}

QString splitSuffix(const QString &)
{
    return QString();
}
