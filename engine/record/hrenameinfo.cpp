#include "engine/record/hrenameinfo.h"

#include <QFile>

#include <algorithm>
#include <atomic>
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

std::atomic<qsizetype> g_liveData{0};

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

HRenameInfo::Data::Data()
{
    g_liveData.fetch_add(1, std::memory_order_relaxed);
}

HRenameInfo::Data::Data(const Data &other)
    : QSharedData(other), m_fileInfo(other.m_fileInfo), m_entryDir(other.m_entryDir),
      m_entryName(other.m_entryName), m_facts(other.m_facts), m_depth(other.m_depth),
      m_topPath(other.m_topPath), m_oldPath(other.m_oldPath), m_oldName(other.m_oldName),
      m_newPath(other.m_newPath), m_newName(other.m_newName), m_note(other.m_note),
      m_shown(other.m_shown), m_pin(other.m_pin)
{
    g_liveData.fetch_add(1, std::memory_order_relaxed);
}

HRenameInfo::Data::~Data()
{
    g_liveData.fetch_sub(1, std::memory_order_relaxed);
}

HRenameInfo::HRenameInfo() : d(new Data) {}
HRenameInfo::HRenameInfo(const HRenameInfo &other) = default;
HRenameInfo &HRenameInfo::operator=(const HRenameInfo &other) = default;
HRenameInfo::HRenameInfo(HRenameInfo &&other) noexcept = default;
HRenameInfo &HRenameInfo::operator=(HRenameInfo &&other) noexcept = default;
HRenameInfo::~HRenameInfo() = default;

qsizetype HRenameInfo::liveData()
{
    return g_liveData.load(std::memory_order_relaxed);
}

QFileInfo *HRenameInfo::getFileInfo()
{
    return const_cast<QFileInfo *>(std::as_const(*this).getFileInfo());
}

const QFileInfo *HRenameInfo::getFileInfo() const
{
    if (!d->m_fileInfo) {
        if (d->m_entryName.isNull())
            d->m_fileInfo.emplace();
        else
            d->m_fileInfo.emplace(entryPath());
    }
    return &*d->m_fileInfo;
}

void HRenameInfo::setFileInfo(const QFileInfo &info)
{
    d->m_fileInfo = info;
    d->m_facts = HEntryFacts();
    d->m_entryDir = QString();
    d->m_entryName = QString();
}

void HRenameInfo::setEntry(const QString &dir, const QString &name)
{
    d->m_fileInfo.reset();
    d->m_facts = HEntryFacts();
    d->m_entryDir = dir;
    d->m_entryName = name;
}

QString HRenameInfo::entryPath() const
{
    if (!d->m_entryName.isNull())
        return HFileSystem::childPath(d->m_entryDir, d->m_entryName);
    return d->m_fileInfo ? d->m_fileInfo->filePath() : QString();
}

bool HRenameInfo::sameEntry(const HRenameInfo &other) const
{
    // Copies share the strings of the record they came from: comparing the
    // parts is enough for them and allocates nothing.
    if (!d->m_entryName.isNull() && d->m_entryName == other.d->m_entryName && d->m_entryDir == other.d->m_entryDir)
        return true;
    return entryPath() == other.entryPath();
}

const HEntryFacts &HRenameInfo::facts() const
{
    if (!d->m_facts.read)
        d->m_facts = HFileSystem::factsOf(systemPath());
    return d->m_facts;
}

QByteArray HRenameInfo::systemPath() const
{
    return HFileSystem::encodeName(entryPath());
}

QString HRenameInfo::openToRead(HReadFile &file) const
{
    return file.open(systemPath(), d->m_pin.pinned ? &d->m_pin.stamp : nullptr);
}

void HRenameInfo::moveTo(const QString &dir, const QString &name, bool newWasBefore)
{
    const QString wasPath = d->m_oldPath;
    const QString wasName = d->m_oldName;
    // A rename changes neither the size nor the times a list shows.
    const HEntryFacts facts = d->m_facts;
    setEntry(dir, name);
    d->m_facts = facts;
    fillOldFromFileInfo();
    d->m_newPath = newWasBefore ? wasPath : d->m_oldPath;
    d->m_newName = newWasBefore ? wasName : d->m_oldName;
}

HEntryKind HRenameInfo::kind() const
{
    if (d->m_pin.kind != HEntryKind::Unknown)
        return d->m_pin.kind;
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
        if (d->m_entryName.isNull()) {
            full = getFileInfo()->path();
            d->m_oldName = getFileInfo()->fileName();
        } else {
            // As QFileInfo::path() gives it: without a separator at the end.
            full = d->m_entryDir;
            if (full.size() > 1 && full.endsWith(QLatin1Char('/')))
                full.chop(1);
            d->m_oldName = d->m_entryName;
        }
        break;
    case HEntryKind::Dir:
        full = entryPath();
        d->m_oldName = QLatin1String("");
        break;
    case HEntryKind::Unknown:
        return false;
    }
    d->m_oldPath = HRelativePath::ofListed(d->m_topPath, full);
    return true;
}

void HRenameInfo::advance()
{
    d->m_oldPath = d->m_newPath;
    d->m_oldName = d->m_newName;
    d->m_newPath = QString();
    d->m_newName = QString();
}

void HRenameInfo::initFromPrevious(const HRenameInfo &previous)
{
    // The same entry, facts and note.
    d = previous.d;
    advance();
}

void HRenameInfo::copyResult(const HRenameInfo &result)
{
    copyResult(HRenameInfo(result));
}

void HRenameInfo::copyResult(HRenameInfo &&result)
{
    // The old values made anew equal the ones the record has: keeping those
    // keeps one directory's path shared by all its records.
    const QString keptPath = d->m_oldPath;
    const QString keptName = d->m_oldName;
    const bool shown = d->m_shown;
    d = std::move(result.d);
    fillOldFromFileInfo();
    if (d->m_oldPath == keptPath)
        d->m_oldPath = keptPath;
    if (d->m_oldName == keptName)
        d->m_oldName = keptName;
    d->m_shown = shown;
}

void HRenameInfo::pinListed(const HListedEntry &entry)
{
    d->m_pin = {entry.stamped, entry.stamp, entry.kind};
}

int HRenameInfo::doRename()
{
    // Reads only: the record stays shared with the rows it came from.
    const Data &c = *d.constData();
    const HEntryKind entry = kind();
    if (entry == HEntryKind::Unknown)
        return -1;
    const bool isFile = entry == HEntryKind::File;
    const bool isDir = entry == HEntryKind::Dir;

    QString oldFull, newFull;
    if (isFile) {
        oldFull = joinPath(c.m_topPath, c.m_oldPath, c.m_oldName);
        newFull = joinPath(c.m_topPath, c.m_newPath, c.m_newName);
    } else {
        oldFull = joinPath(c.m_topPath, c.m_oldPath);
        newFull = joinPath(c.m_topPath, c.m_newPath);
    }
    if (oldFull == newFull)
        return 0;

    // An entry is only ever renamed within the directory that holds it.
    if (isFile && !isValidLastComponent(c.m_newName))
        return -1;
    QStringView oldParent, oldLast, newParent, newLast;
    splitLast(oldFull, oldParent, oldLast);
    splitLast(newFull, newParent, newLast);
    if (oldParent != newParent || !isValidLastComponent(newLast) || oldLast.isEmpty())
        return -1;

    const bool caseOnly = oldFull.compare(newFull, Qt::CaseInsensitive) == 0;
    if (!c.m_pin.pinned)
        return HFileSystem::renameNoReplace(HFileSystem::encodeName(oldFull),
                                            HFileSystem::encodeName(newFull), isDir, caseOnly)
                   ? 1
                   : -1;
    // Whatever holds the old name now must still be the entry that was found:
    // after a directory was renamed and another took its name, or a second
    // execution, the old path may lead to a different entry.
    const QByteArray src = HFileSystem::encodeName(oldFull);
    HEntryStamp now;
    if (!HFileSystem::stampOf(src, now) || !now.sameEntry(c.m_pin.stamp))
        return -1;
    const QByteArray dst = HFileSystem::encodeName(newFull);
    return HFileSystem::renameNoReplace(src, dst, isDir, caseOnly) ? 1 : -1;
}
