#include "engine/journal/htoplock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#include "engine/journal/hjournal.h"
#include "engine/system/hfilesystem.h"

namespace {

int g_waitMs = HTopLock::kWaitMs;

// A directory from the root down to the top: its lock file and how it is held.
struct Level
{
    QByteArray lockName;
    HLockFile::Mode mode;
};

QByteArray lockName(const HEntryStamp &stamp)
{
    return QByteArray::number(stamp.device) + '-' + QByteArray::number(stamp.inode) + ".lock";
}

} // namespace

HTopLock::HTopLock() = default;

HTopLock::~HTopLock()
{
    release();
}

void HTopLock::setWaitMs(int ms)
{
    g_waitMs = ms;
}

QString HTopLock::directory()
{
    return QFileInfo(HJournal::directory()).path() + QStringLiteral("/locks");
}

bool HTopLock::acquire(const QByteArray &top, QString *error)
{
    release();
    m_busy = false;
    const QByteArray real = HFileSystem::realPath(top);
    HEntryStamp stamp;
    if (real.isEmpty() || !HFileSystem::stampOf(real, stamp))
        return true;
    // Identity, not spelling: a link or a second mount of the tree leads to
    // the same directory.
    std::vector<Level> levels;
    for (qsizetype cut = real.indexOf('/', 1); cut > 0; cut = real.indexOf('/', cut + 1)) {
        HEntryStamp above;
        if (HFileSystem::stampOf(real.left(cut), above))
            levels.push_back({lockName(above), HLockFile::Mode::Shared});
    }
    if (real != "/") {
        HEntryStamp root;
        if (HFileSystem::stampOf("/", root))
            levels.insert(levels.begin(), {lockName(root), HLockFile::Mode::Shared});
    }
    levels.push_back({lockName(stamp), HLockFile::Mode::Exclusive});

    const QString dir = directory();
    if (!QDir().mkpath(dir)) {
        // The journals' own state directory: the same words as for them.
        *error = QStringLiteral("无法建立日志目录 %1").arg(dir);
        return false;
    }
    const QByteArray prefix = QFile::encodeName(dir) + '/';
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int failure = 0;
        // From the root down, in one order for every holder.
        for (const Level &level : levels) {
            auto lock = std::make_unique<HLockFile>();
            failure = lock->tryLock(prefix + level.lockName, level.mode);
            if (failure != 0)
                break;
            m_locks.push_back(std::move(lock));
        }
        if (failure == 0)
            return true;
        release();
        if (failure != EWOULDBLOCK) {
            *error = QStringLiteral("无法锁定 %1：%2")
                         .arg(HFileSystem::decodeName(real), HFileSystem::errorText(failure));
            return false;
        }
        if (clock.elapsed() >= g_waitMs) {
            m_busy = true;
            *error = QStringLiteral("另一个改名或撤销正在处理 %1（或它所在、它之下的目录），"
                                    "请等它结束后再试")
                         .arg(HFileSystem::decodeName(real));
            return false;
        }
        QThread::msleep(50);
    }
}

void HTopLock::release()
{
    // Deepest first, the reverse of taking them.
    while (!m_locks.empty())
        m_locks.pop_back();
}
