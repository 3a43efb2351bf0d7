#include "rules/hreplacetextrule.h"

#include "engine/hrenameinfo.h"
#include "engine/hxmlfield.h"
#include "rules/hruletext.h"

HReplaceTextRule::HReplaceTextRule(QObject *parent) : HBaseRule(parent)
{
    m_ruleType = typeKey();
    m_ruleName = QStringLiteral("替换文本");
}

int HReplaceTextRule::readXml(const QDomElement &rule)
{
    readCommon(rule);
    readIntElement(rule, QStringLiteral("Action"), Action);
    readTextElement(rule, QStringLiteral("Before"), Before);
    readTextElement(rule, QStringLiteral("After"), After);
    readIntElement(rule, QStringLiteral("HandleSuffix"), HandleSuffix);
    return 0;
}

int HReplaceTextRule::writeXml(QDomElement &rules)
{
    QDomElement rule = appendRuleElement(rules);
    appendIntElement(rule, QStringLiteral("Action"), Action);
    appendTextElement(rule, QStringLiteral("Before"), Before);
    appendTextElement(rule, QStringLiteral("After"), After);
    appendIntElement(rule, QStringLiteral("HandleSuffix"), HandleSuffix);
    return 0;
}

QString HReplaceTextRule::description()
{
    switch (Action) {
    case 1:
        return fillPattern(QStringLiteral("用文字[%1]替换全部的文字[%2]"), {After, Before});
    case 2:
        return fillPattern(QStringLiteral("用文字[%1]替换第一个文字[%2]"), {After, Before});
    case 3:
        return fillPattern(QStringLiteral("用文字[%1]替换最后一个文字[%2]"), {After, Before});
    default:
        return QLatin1String("");
    }
}

int HReplaceTextRule::renameOne(HRenameInfo *info)
{
    editRecord(info, HandleSuffix <= 0, [this](QString &text) { replaceIn(text); });
    return 0;
}

void HReplaceTextRule::replaceIn(QString &text) const
{
    if (Before.isEmpty())
        return;
    switch (Action) {
    case 1:
        text.replace(Before, After, Qt::CaseSensitive);
        break;
    case 2:
    case 3: {
        const qsizetype at = findOccurrence(text, Before, Action == 2 ? 1 : -1, false);
        if (at >= 0)
            text.replace(at, Before.size(), After);
        break;
    }
    default:
        break;
    }
}

QString splitBaseName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.left(dot) : fileName;
}

QString splitSuffix(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}
