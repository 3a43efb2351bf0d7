#include "engine/record/hrenameinfo.h"

#include <QFile>

#include <algorithm>
#include <utility>

#include "engine/record/hrelativepath.h"

int trimChars(QString &str, const QString &chars)
{
    qsizetype begin = 0;
    qsizetype end = str.size();
    while (begin < end && chars.contains(str.at(begin)))
        ++begin;
    while (end > begin && chars.contains(str.at(end - 1)))
        --end;
    const int removed = int(str.size() - (end - begin));
    if (removed > 0)
        str = str.mid(begin, end - begin);
    return removed;
}

namespace {

// Bounds of s trimmed as trimChars would of the separators, first of
// backslashes (where they separate), then of '/'. Joining works on bounds
// rather than copies: every rename joins two paths.
void trimSeparators(QStringView s, qsizetype &begin, qsizetype &end)
{
    begin = 0;
    end = s.size();
    for (const QLatin1Char c : {QLatin1Char('\\'), QLatin1Char('/')}) {
        if (!HFileSystem::isSeparator(c))
            continue;
        while (begin < end && s.at(begin) == c)
            ++begin;
        while (end > begin && s.at(end - 1) == c)
            --end;
    }
}

QString joinParts(std::initializer_list<const QString *> parts)
{
    // An absolute Unix top directory keeps its root; drive letters need no help.
    const bool root = (*parts.begin())->startsWith(QLatin1Char('/'));
    qsizetype size = 1;
    for (const QString *p : parts)
        size += p->size() + 1;
    QString joined;
    joined.reserve(size);
    if (root)
        joined += QLatin1Char('/');
    qsizetype begin = 0;
    qsizetype end = 0;
    for (const QString *p : parts) {
        trimSeparators(*p, begin, end);
        if (begin == end)
            continue;
        joined += QStringView(*p).mid(begin, end - begin);
        joined += QLatin1Char('/');
    }
    const qsizetype offset = root ? 1 : 0;
    trimSeparators(QStringView(joined).mid(offset), begin, end);
    joined.truncate(offset + end);
    joined.remove(offset, begin);
    return joined;
}

bool isValidLastComponent(QStringView name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Half a character would reach the disk as U+FFFD, another name than the one shown.
    if (!HFileSystem::isEncodable(name) || name.contains(QChar(0)))
        return false;
    return std::none_of(name.begin(), name.end(), HFileSystem::isSeparator);
}

// Splits a joined path at its last separator; the parent of "/x" is "".
void splitLast(QStringView path, QStringView &parent, QStringView &last)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    parent = slash < 0 ? QStringView() : path.left(slash);
    last = path.mid(slash + 1);
}

} // namespace

QString joinPath(const QString &part1, const QString &part2)
{
    return joinParts({&part1, &part2});
}

QString joinPath(const QString &part1, const QString &part2, const QString &part3)
{
    return joinParts({&part1, &part2, &part3});
}

QFileInfo *HRenameInfo::getFileInfo()
{
    return const_cast<QFileInfo *>(std::as_const(*this).getFileInfo());
}

const QFileInfo *HRenameInfo::getFileInfo() const
{
    if (!m_fileInfo) {
        if (m_entryName.isNull())
            m_fileInfo.emplace();
        else
            m_fileInfo.emplace(entryPath());
    }
    return &*m_fileInfo;
}

void HRenameInfo::setFileInfo(const QFileInfo &info)
{
    m_fileInfo = info;
    m_facts = HEntryFacts();
    m_entryDir = QString();
    m_entryName = QString();
}

void HRenameInfo::setEntry(const QString &dir, const QString &name)
{
    m_fileInfo.reset();
    m_facts = HEntryFacts();
    m_entryDir = dir;
    m_entryName = name;
}

QString HRenameInfo::entryPath() const
{
    if (!m_entryName.isNull())
        return HFileSystem::childPath(m_entryDir, m_entryName);
    return m_fileInfo ? m_fileInfo->filePath() : QString();
}

bool HRenameInfo::sameEntry(const HRenameInfo &other) const
{
    // Copies share the strings of the record they came from: comparing the
    // parts is enough for them and allocates nothing.
    if (!m_entryName.isNull() && m_entryName == other.m_entryName && m_entryDir == other.m_entryDir)
        return true;
    return entryPath() == other.entryPath();
}

const HEntryFacts &HRenameInfo::facts() const
{
    if (!m_facts.read)
        m_facts = HFileSystem::factsOf(systemPath());
    return m_facts;
}

QByteArray HRenameInfo::systemPath() const
{
    return HFileSystem::encodeName(entryPath());
}

QString HRenameInfo::openToRead(HReadFile &file) const
{
    return file.open(systemPath(), m_pin.pinned ? &m_pin.stamp : nullptr);
}

void HRenameInfo::moveTo(const QString &dir, const QString &name, bool newWasBefore)
{
    const QString wasPath = m_oldPath;
    const QString wasName = m_oldName;
    // A rename changes neither the size nor the times a list shows.
    const HEntryFacts facts = m_facts;
    setEntry(dir, name);
    m_facts = facts;
    fillOldFromFileInfo();
    m_newPath = newWasBefore ? wasPath : m_oldPath;
    m_newName = newWasBefore ? wasName : m_oldName;
}

HEntryKind HRenameInfo::kind() const
{
    if (m_pin.kind != HEntryKind::Unknown)
        return m_pin.kind;
    const QFileInfo *info = getFileInfo();
    if (info->isFile())
        return HEntryKind::File;
    return info->isDir() ? HEntryKind::Dir : HEntryKind::Unknown;
}

bool HRenameInfo::fillOldFromFileInfo()
{
    QString full;
    switch (kind()) {
    case HEntryKind::File:
        if (m_entryName.isNull()) {
            full = getFileInfo()->path();
            m_oldName = getFileInfo()->fileName();
        } else {
            // As QFileInfo::path() gives it: without a separator at the end.
            full = m_entryDir;
            if (full.size() > 1 && full.endsWith(QLatin1Char('/')))
                full.chop(1);
            m_oldName = m_entryName;
        }
        break;
    case HEntryKind::Dir:
        full = entryPath();
        m_oldName = QLatin1String("");
        break;
    case HEntryKind::Unknown:
        return false;
    }
    m_oldPath = HRelativePath::ofListed(m_topPath, full);
    return true;
}

void HRenameInfo::initFromPrevious(const HRenameInfo &previous)
{
    m_fileInfo = previous.m_fileInfo;
    m_entryDir = previous.m_entryDir;
    m_entryName = previous.m_entryName;
    m_facts = previous.m_facts;
    m_depth = previous.m_depth;
    m_topPath = previous.m_topPath;
    m_oldPath = previous.m_newPath;
    m_oldName = previous.m_newName;
    m_newPath = QString();
    m_newName = QString();
    m_note = previous.m_note;
    m_shown = previous.m_shown;
    m_pin = previous.m_pin;
}

void HRenameInfo::copyResult(const HRenameInfo &result)
{
    m_fileInfo = result.m_fileInfo;
    m_entryDir = result.m_entryDir;
    m_entryName = result.m_entryName;
    m_facts = result.m_facts;
    m_depth = result.m_depth;
    m_topPath = result.m_topPath;
    m_pin = result.m_pin;
    m_note = result.m_note;
    // The old values made anew equal the ones the record has: keeping those
    // keeps one directory's path shared by all its records.
    const QString keptPath = m_oldPath;
    const QString keptName = m_oldName;
    fillOldFromFileInfo();
    if (m_oldPath == keptPath)
        m_oldPath = keptPath;
    if (m_oldName == keptName)
        m_oldName = keptName;
    m_newPath = result.m_newPath;
    m_newName = result.m_newName;
}

void HRenameInfo::pinListed(const HListedEntry &entry)
{
    m_pin = {entry.stamped, entry.stamp, entry.kind};
}

int HRenameInfo::doRename()
{
    const HEntryKind entry = kind();
    if (entry == HEntryKind::Unknown)
        return -1;
    const bool isFile = entry == HEntryKind::File;
    const bool isDir = entry == HEntryKind::Dir;

    QString oldFull, newFull;
    if (isFile) {
        oldFull = joinPath(m_topPath, m_oldPath, m_oldName);
        newFull = joinPath(m_topPath, m_newPath, m_newName);
    } else {
        oldFull = joinPath(m_topPath, m_oldPath);
        newFull = joinPath(m_topPath, m_newPath);
    }
    if (oldFull == newFull)
        return 0;

    // An entry is only ever renamed within the directory that holds it.
    if (isFile && !isValidLastComponent(m_newName))
        return -1;
    QStringView oldParent, oldLast, newParent, newLast;
    splitLast(oldFull, oldParent, oldLast);
    splitLast(newFull, newParent, newLast);
    if (oldParent != newParent || !isValidLastComponent(newLast) || oldLast.isEmpty())
        return -1;

    const bool caseOnly = oldFull.compare(newFull, Qt::CaseInsensitive) == 0;
    if (!m_pin.pinned)
        return HFileSystem::renameNoReplace(HFileSystem::encodeName(oldFull),
                                            HFileSystem::encodeName(newFull), isDir, caseOnly)
                   ? 1
                   : -1;
    // Whatever holds the old name now must still be the entry that was found:
    // after a directory was renamed and another took its name, or a second
    // execution, the old path may lead to a different entry.
    const QByteArray src = HFileSystem::encodeName(oldFull);
    HEntryStamp now;
    if (!HFileSystem::stampOf(src, now) || !now.sameEntry(m_pin.stamp))
        return -1;
    const QByteArray dst = HFileSystem::encodeName(newFull);
    return HFileSystem::renameNoReplace(src, dst, isDir, caseOnly) ? 1 : -1;
}
