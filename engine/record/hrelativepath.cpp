/*
 * Works on path text alone, without asking the disk or normalizing, so the strings passed in must
 * already agree in spelling.
 */
#include "engine/record/hrelativepath.h"

#include <QByteArrayView>
#include <QStringView>

QString HRelativePath::ofListed(const QString &top, const QString &listed)
{
    // The text of top is not compared, so listed must begin with it: "/a" and "/a/b" give "/b".
    return listed.right(listed.size() - top.size());
}

// Both compare without building dir + '/': the plan asks for every row.
QString HRelativePath::below(const QString &dir, const QString &path)
{
    const qsizetype at = dir.size();
    if (path.size() <= at || path.at(at) != QLatin1Char('/') || !QStringView(path).startsWith(dir))
        return QString();
    // Never null, even with nothing after the '/'.
    return QStringView(path).mid(at + 1).toString();
}

QByteArray HRelativePath::below(const QByteArray &dir, const QByteArray &path)
{
    const qsizetype at = dir.size();
    // The length test comes first to keep at() in range; the '/' test refuses "/ab" for dir "/a".
    if (path.size() <= at || path.at(at) != '/' || !QByteArrayView(path).startsWith(dir))
        return QByteArray();
    return path.mid(at + 1);
}

QString HRelativePath::shown(const QString &dir, const QString &name)
{
    const QStringView rest = QStringView(dir).mid(dir.startsWith(QLatin1Char('/')) ? 1 : 0);
    QString result;
    result.reserve(rest.size() + name.size() + 1);
    result += rest;
    // The top's own files get no '/': "" and "a.jpg" give "a.jpg".
    if (!rest.isEmpty() && !name.isEmpty())
        result += QLatin1Char('/');
    result += name;
    return result;
}

QString HRelativePath::shownDir(const QString &dir)
{
    return dir.isEmpty() ? QStringLiteral("/") : dir;
}
