#include "testtree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

TestTree::TestTree()
{
    m_top = QFileInfo(m_dir.path()).canonicalFilePath();
}

QString TestTree::path(const QString &rel) const
{
    return rel.isEmpty() ? m_top : m_top + QLatin1Char('/') + rel;
}

bool TestTree::file(const QString &rel, const QByteArray &content, const QDateTime &modified)
{
    const QString full = path(rel);
    if (!QDir().mkpath(QFileInfo(full).path()))
        return false;
    QFile f(full);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size())
        return false;
    if (modified.isValid())
        return f.setFileTime(modified, QFileDevice::FileModificationTime);
    return true;
}

bool TestTree::dir(const QString &rel)
{
    return QDir().mkpath(path(rel));
}

bool TestTree::symlink(const QString &target, const QString &rel)
{
    const QString full = path(rel);
    QDir().mkpath(QFileInfo(full).path());
    return QFile::link(target, full);
}

bool TestTree::make(const QStringList &entries)
{
    for (const QString &e : entries) {
        const bool ok = e.endsWith(QLatin1Char('/')) ? dir(e.chopped(1)) : file(e, e.toUtf8());
        if (!ok)
            return false;
    }
    return true;
}

bool TestTree::exists(const QString &rel) const
{
    return QFileInfo(path(rel)).exists() || QFileInfo(path(rel)).isSymLink();
}

QByteArray TestTree::read(const QString &rel) const
{
    QFile f(path(rel));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList TestTree::entries() const
{
    QStringList result;
    QDirIterator it(m_top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString rel = info.filePath().mid(m_top.size() + 1);
        if (info.isDir() && !info.isSymLink())
            rel += QLatin1Char('/');
        result << rel;
    }
    result.sort();
    return result;
}
