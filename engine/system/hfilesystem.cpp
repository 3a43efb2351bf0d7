// What every platform's file interface shares; the system calls themselves are
// in hfilesystem_linux.cpp and, elsewhere, hfilesystem_portable.cpp.
#include "engine/system/hfilesystem.h"

#include <cerrno>
#include <cstring>

QString HFileSystem::childPath(const QString &dir, const QString &name)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

QString HListedEntry::path() const
{
    return HFileSystem::childPath(dir, name);
}

QString HFileSystem::errorText(int error)
{
    switch (error) {
    case 0:
        return QString();
    case EEXIST:
    case ENOTEMPTY:
        return QStringLiteral("目标名称已被占用");
    case ENOENT:
        return QStringLiteral("条目已不存在");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case EROFS:
        return QStringLiteral("文件系统只读");
    case ENAMETOOLONG:
        return QStringLiteral("名称过长");
    case EBUSY:
        return QStringLiteral("条目正在使用");
    case EXDEV:
        return QStringLiteral("不能移到另一个文件系统");
    case EOPNOTSUPP:
        return QStringLiteral("文件系统不支持不覆盖已有条目的改名");
    default:
        return QStringLiteral("系统错误：%1").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}
