#include "rules/hfromlistrule.h"

#include <QStringConverter>
#include <QStringDecoder>

#include "engine/record/hrenameinfo.h"
#include "rules/hruletext.h"

HFromListRule::HFromListRule(QObject *parent) : HBaseRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HFromListRule::fields() const
{
    static const HRuleFields list = {
        {"Names", &HFromListRule::Names, QLatin1String("")},
        {"Mode", &HFromListRule::Mode, 1},
        {"HandleSuffix", &HFromListRule::HandleSuffix, 0},
    };
    return list;
}

QStringList HFromListRule::lines(const QString &names)
{
    QStringList list = names.split(QLatin1Char('\n'));
    for (QString &line : list) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    if (!list.isEmpty() && list.constLast().isEmpty())
        list.removeLast();
    return list;
}

QString HFromListRule::decodeList(const QByteArray &bytes)
{
    // A byte order mark says what the text is; the decoder drops it.
    if (const auto marked = QStringConverter::encodingForData(bytes))
        return QStringDecoder(*marked).decode(bytes);
    // Text that is valid UTF-8 is taken as such: GB18030 of Chinese seldom is.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gb18030("GB18030");
    if (gb18030.isValid())
        return gb18030.decode(bytes);
    return text;
}

void HFromListRule::prepare()
{
    m_lines = lines(Names);
    m_byOld.clear();
    m_used.clear();
    m_unsplit = 0;
    m_shown = 0;
    if (match() != Match::ByOldName)
        return;
    for (const QString &line : std::as_const(m_lines)) {
        qsizetype split = line.indexOf(QLatin1Char('\t'));
        if (split < 0)
            split = line.indexOf(QLatin1Char(','));
        if (split < 0) {
            ++m_unsplit;
            continue;
        }
        const QString old = line.left(split);
        // The first line for a name counts; a later one is left over.
        if (!m_byOld.contains(old))
            m_byOld.insert(old, line.mid(split + 1));
        else
            ++m_unsplit;
    }
}

int HFromListRule::renameOne(HRenameInfo *record)
{
    if (currentIndex == 0)
        prepare();

    // The row's name as it stands now: a file's, or a directory's last part.
    const QString path = record->oldPath();
    const QString current = record->oldName().isEmpty()
                                ? path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)
                                : record->oldName();
    bool found = false;
    editRecord(record, HandleSuffix <= 0, [&](QString &text) {
        if (!record->isShown())
            return;
        if (match() == Match::ByOrder) {
            const qsizetype n = m_shown++;
            // An empty line passes its row over: no name is no name to give.
            found = n < m_lines.size() && !m_lines.at(n).isEmpty();
            if (found)
                text = cleanPiece(m_lines.at(n), true, current);
            return;
        }
        // The whole name, or (the suffix kept) the name before the suffix.
        for (const QString &old : {current, text}) {
            const auto it = m_byOld.constFind(old);
            if (it != m_byOld.constEnd()) {
                m_used.insert(old);
                found = !it->isEmpty();
                if (found)
                    text = cleanPiece(*it, true, current);
                return;
            }
        }
    });
    if (record->isShown() && !found)
        record->setNote(QStringLiteral("列表中没有对应的名称"));

    if (currentIndex == resultList.size() - 1) {
        m_leftOver = match() == Match::ByOrder ? int(qMax<qsizetype>(m_lines.size() - m_shown, 0))
                                               : int(m_byOld.size() - m_used.size()) + m_unsplit;
    }
    return 0;
}

QString HFromListRule::description()
{
    const QString count = QString::number(lines(Names).size());
    QString text = match() == Match::ByOldName
                       ? fillPattern(QStringLiteral("按列表中的旧名称改名，共[%1]行"), {count})
                       : fillPattern(QStringLiteral("按列表的顺序改名，共[%1]行"), {count});
    if (HandleSuffix > 0)
        text += QStringLiteral("，含后缀名");
    if (m_leftOver > 0)
        text += QStringLiteral("，多出 %1 行").arg(m_leftOver);
    return text;
}

void HFromListRule::takeRunResults(const HBaseRule &ran)
{
    if (const auto *list = qobject_cast<const HFromListRule *>(&ran))
        m_leftOver = list->m_leftOver;
}
