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

void HFromListRule::prepare(Lines &run) const
{
    run.prepared = true;
    run.lines = lines(Names);
    if (match() != Match::ByOldName)
        return;
    for (const QString &line : std::as_const(run.lines)) {
        qsizetype split = line.indexOf(QLatin1Char('\t'));
        if (split < 0)
            split = line.indexOf(QLatin1Char(','));
        if (split < 0) {
            ++run.unsplit;
            continue;
        }
        const QString old = line.left(split);
        // The first line for a name counts; a later one is left over.
        if (!run.byOld.contains(old))
            run.byOld.insert(old, line.mid(split + 1));
        else
            ++run.unsplit;
    }
}

int HFromListRule::leftOver(const Lines &run) const
{
    if (match() == Match::ByOrder)
        return int(qMax<qsizetype>(run.lines.size() - run.shown, 0));
    return int(run.byOld.size() - run.used.size()) + run.unsplit;
}

int HFromListRule::renameOne(HRenameInfo *record, HRuleRun &run)
{
    Lines &list = run.state<Lines>();
    if (!list.prepared)
        prepare(list);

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
            const qsizetype n = list.shown++;
            // An empty line passes its row over: no name is no name to give.
            found = n < list.lines.size() && !list.lines.at(n).isEmpty();
            if (found)
                text = cleanPiece(list.lines.at(n), true, current);
            return;
        }
        // The whole name, or (the suffix kept) the name before the suffix.
        for (const QString &old : {current, text}) {
            const auto it = list.byOld.constFind(old);
            if (it != list.byOld.constEnd()) {
                list.used.insert(old);
                found = !it->isEmpty();
                if (found)
                    text = cleanPiece(*it, true, current);
                return;
            }
        }
    });
    if (record->isShown() && !found)
        record->setNote(QStringLiteral("列表中没有对应的名称"));

    if (run.isLast()) {
        if (const int left = leftOver(list); left > 0)
            run.remark = QStringLiteral("，多出 %1 行").arg(left);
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
    return text;
}
