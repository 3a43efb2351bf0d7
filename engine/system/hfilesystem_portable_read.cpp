// Files opened to read what they hold, through Qt where the system calls of
// the Linux source are not there: the checks come before the open.
#include <QtGlobal>

#ifndef Q_OS_LINUX

#include "engine/system/hfilesystem.h"

#include <QFileInfo>

#include <cerrno>

HReadFile::~HReadFile()
{
    close();
}

bool HReadFile::isOpen() const
{
    return m_device != nullptr;
}

QString HReadFile::open(const QByteArray &path, const HEntryStamp *pin, bool followLinks)
{
    // Opening again first drops the previous device, so a refusal below leaves the reader closed,
    // with size 0 and an empty path.
    close();
    const QString name = HFileSystem::decodeName(path);
    const QFileInfo info(name);
    // exists() follows symlinks, so a dangling link ends here with ENOENT, even without
    // followLinks.
    if (!info.exists())
        return HFileSystem::errorText(ENOENT);
    if (!info.isFile() || (!followLinks && info.isSymLink()))
        return QStringLiteral("不是普通文件");
    HEntryStamp now;
    if (pin && HFileSystem::stampOf(path, now) && !now.sameEntry(*pin))
        return QStringLiteral("已不是列出时的那个文件");
    m_device = new QFile(name);
    if (!m_device->open(QIODevice::ReadOnly)) {
        // The text is copied out before close() deletes the device that holds it.
        const QString why = m_device->errorString();
        close();
        return why;
    }
    m_path = path;
    m_size = m_device->size();
    return QString();
}

qint64 HReadFile::read(char *data, qint64 size)
{
    // With nothing open the answer is -1, as for a failed read; 0 would pass for the end.
    return m_device ? m_device->read(data, size) : -1;
}

QByteArray HReadFile::libraryPath() const
{
    return m_path;
}

QIODevice *HReadFile::device()
{
    return m_device;
}

void HReadFile::close()
{
    // Deleting null does nothing, so closing twice is harmless.
    delete m_device;
    m_device = nullptr;
    m_size = 0;
    m_path.clear();
}

#endif
