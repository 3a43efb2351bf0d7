#include "rules/hruletext.h"

#include "engine/hrenameinfo.h"
#include "rules/hcharindex.h"
#include "rules/hreplacetextrule.h"

QString fillPattern(const QString &pattern, const QStringList &args)
{
    QString text = pattern;
    for (const QString &arg : args)
        text = text.arg(arg);
    return text;
}

qsizetype findOccurrence(const QString &text, const QString &what, int n, bool overlapping)
{
    if (n == 0 || what.isEmpty())
        return -1;
    // Only a search text with a lone surrogate at either end can match inside a pair.
    const bool checkEnds = what.front().isLowSurrogate() || what.back().isHighSurrogate();
    const auto splits = [&](qsizetype at) {
        return checkEnds &&
               (HCharIndex::splitsPair(text, at) || HCharIndex::splitsPair(text, at + what.size()));
    };
    qint64 left = qAbs(qint64(n)); // -INT_MIN does not fit in an int
    if (n > 0) {
        qsizetype at = text.indexOf(what, 0, Qt::CaseSensitive);
        while (at >= 0 && (splits(at) || --left > 0)) {
            // An overlapping occurrence may begin at the next character, not inside this one.
            const qsizetype step =
                overlapping || splits(at) ? HCharIndex::length(text, at) : what.size();
            at = text.indexOf(what, at + step, Qt::CaseSensitive);
        }
        return at;
    }
    // lastIndexOf reads a negative start as counted from the end, so stop before one.
    qsizetype from = text.size() - what.size();
    qsizetype at = from < 0 ? -1 : text.lastIndexOf(what, from, Qt::CaseSensitive);
    while (at >= 0 && (splits(at) || --left > 0)) {
        const qsizetype step =
            overlapping || splits(at) ? HCharIndex::lengthBefore(text, at) : what.size();
        from = at - qMax(step, qsizetype(1));
        at = from < 0 ? -1 : text.lastIndexOf(what, from, Qt::CaseSensitive);
    }
    return at;
}

void editRecord(HRenameInfo *info, bool setSuffixAside, const std::function<void(QString &)> &edit)
{
    info->setNewPath(info->oldPath());
    info->setNewName(info->oldName());

    const QString name = info->oldName();
    if (name.isEmpty()) {
        QString path = info->oldPath();
        edit(path);
        info->setNewPath(path);
        return;
    }

    // A leading dot starts no suffix; a trailing one is kept with an empty suffix.
    const bool split = setSuffixAside && name.lastIndexOf(QLatin1Char('.')) > 0;
    QString text = split ? splitBaseName(name) : name;
    edit(text);
    if (split)
        text += QLatin1Char('.') + splitSuffix(name);
    info->setNewName(text);
}
