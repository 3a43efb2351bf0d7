#include "rules/hmovetextrule.h"

#include "engine/record/hrenameinfo.h"
#include "rules/hcharindex.h"
#include "rules/hruletext.h"

HMoveTextRule::HMoveTextRule(QObject *parent) : HBaseRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HMoveTextRule::fields() const
{
    static const HRuleFields list = {
        {"Refer", &HMoveTextRule::Refer, 1},
        {"SrcTextIndex", &HMoveTextRule::SrcTextIndex, 2},
        {"SrcFrontText", &HMoveTextRule::SrcFrontText, QStringLiteral("【")},
        {"SrcEndText", &HMoveTextRule::SrcEndText, QStringLiteral("】")},
        {"DstTextIndex", &HMoveTextRule::DstTextIndex, 1},
        {"DstText", &HMoveTextRule::DstText, QStringLiteral("】")},
        {"StartPos", &HMoveTextRule::StartPos, 1},
        {"EndPos", &HMoveTextRule::EndPos, 10},
        {"DstPos", &HMoveTextRule::DstPos, 20},
    };
    return list;
}

QString HMoveTextRule::description()
{
    switch (moveBy()) {
    case MoveBy::Texts:
        return fillPattern(
            QStringLiteral("移动第[%1]个文字[%2]和[%3]之间的文字到第[%4]个文字[%5]的后面"),
            {QString::number(SrcTextIndex), SrcFrontText, SrcEndText, QString::number(DstTextIndex),
             DstText});
    case MoveBy::Positions:
        return fillPattern(
            QStringLiteral("移动第[%1]个到第[%2]个文字之间的文字到第[%3]个文字的后面"),
            {QString::number(StartPos), QString::number(EndPos), QString::number(DstPos)});
    default:
        return QLatin1String("");
    }
}

int HMoveTextRule::renameOne(HRenameInfo *info, HRuleRun &)
{
    editRecord(info, false, [this](QString &text) {
        if (moveBy() == MoveBy::Texts)
            moveByTexts(text);
        else if (moveBy() == MoveBy::Positions)
            moveByPositions(text);
    });
    return 0;
}

void HMoveTextRule::moveByTexts(QString &text) const
{
    if (SrcTextIndex < 1 || SrcFrontText.isEmpty())
        return;
    const qsizetype front = findOccurrence(text, SrcFrontText, SrcTextIndex, false);
    if (front < 0)
        return;
    const qsizetype begin = front + SrcFrontText.size();
    const qsizetype end = text.indexOf(SrcEndText, begin, Qt::CaseSensitive);
    if (end < 0)
        return;

    // The span keeps the last character of the opening text and the first of
    // the closing one; an empty closing text at the very end shortens it.
    QString rest = text;
    const qsizetype first = begin - HCharIndex::lengthBefore(text, begin);
    const qsizetype count = end + HCharIndex::length(text, end) - first;
    const QString span = rest.mid(first, count);
    rest.remove(first, count);

    qsizetype at = 0;
    // The empty text occurs at the start however often it is counted.
    if (DstTextIndex >= 1 && !DstText.isEmpty()) {
        const qsizetype dst = findOccurrence(rest, DstText, DstTextIndex, false);
        if (dst < 0)
            return;
        at = dst + DstText.size();
    }
    rest.insert(at, span);
    text = rest;
}

void HMoveTextRule::moveByPositions(QString &text) const
{
    // Positions count characters. The last character can never be part of the
    // span, nor can the span go to the very end.
    const HCharIndex chars(text);
    const qsizetype len = chars.size();
    if (StartPos < 0 || StartPos >= len || EndPos >= len || EndPos < StartPos)
        return;
    const qsizetype first = chars.unit(StartPos);
    const qsizetype count = chars.unit(EndPos) - first;
    QString rest = text;
    const QString span = rest.mid(first, count);
    rest.remove(first, count);
    const qsizetype restLen = len - (EndPos - StartPos);
    if (DstPos < 0 || DstPos >= restLen)
        return;
    // Before DstPos the rest is the text itself up to StartPos, then shifted by the span.
    const qsizetype at =
        DstPos < StartPos ? chars.unit(DstPos) : chars.unit(DstPos + (EndPos - StartPos)) - count;
    rest.insert(at, span);
    text = rest;
}
