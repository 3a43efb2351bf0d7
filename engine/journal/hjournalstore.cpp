#include "engine/journal/hjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

const QString kSuffix = QStringLiteral(".journal");

struct Marks
{
    bool started = false; // "begin" or a "done" among the last lines
    bool complete = false;
    bool undone = false;
    bool kept = false;
};

// The marks that settle a journal's state are its last lines.
bool readMarks(const QString &path, Marks *marks)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    file.seek(qMax<qint64>(0, size - 4096));
    QByteArray tail = file.read(4096);
    tail.truncate(tail.lastIndexOf('\n') + 1);
    if (size > 4096)
        tail.remove(0, tail.indexOf('\n') + 1); // begins inside a line
    for (const QByteArray &line : tail.split('\n')) {
        marks->complete = marks->complete || line == "complete";
        marks->undone = marks->undone || line == "undone";
        marks->kept = marks->kept || line == "kept";
        marks->started = marks->started || line.startsWith("begin ") || line.startsWith("done ");
    }
    return true;
}

// One more than the highest sequence number among the journals' names.
qint64 nextSequence(const QString &dir)
{
    qint64 last = 0;
    const QStringList names =
        QDir(dir).entryList({QStringLiteral("s*") + kSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 n = QStringView(name).mid(1, name.size() - 1 - kSuffix.size()).toLongLong(&ok);
        if (ok)
            last = qMax(last, n);
    }
    return last + 1;
}

} // namespace

QString HJournal::directory()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory rules: a relative path is to be ignored.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/zelvane/journal"));
}

bool HJournal::list(QStringList *paths, QString *error)
{
    paths->clear();
    const QString dir = directory();
    const QFileInfo info(dir);
    if (!info.exists()) {
        // A missing directory holds no journal; anything else in its way is an error.
        for (QFileInfo up(info.path()); !up.isRoot(); up = QFileInfo(up.path())) {
            if (up.exists() && !up.isDir()) {
                *error = QStringLiteral("无法读取日志目录 %1：%2 不是目录").arg(dir, up.filePath());
                return false;
            }
            if (up.exists())
                break;
        }
        return true;
    }
    if (!info.isDir()) {
        *error = QStringLiteral("无法读取日志目录 %1：它不是目录").arg(dir);
        return false;
    }
    if (!info.isReadable() || !info.isExecutable()) {
        *error = QStringLiteral("无法读取日志目录 %1：没有权限").arg(dir);
        return false;
    }
    // Names carry the journals' own sequence (older versions' names begin with
    // the time and sort before them), so their order is the executions' order.
    const QStringList names =
        QDir(dir).entryList({QLatin1Char('*') + kSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        paths->append(dir + QLatin1Char('/') + name);
    return true;
}

QStringList HJournal::unfinished()
{
    QStringList paths;
    QString ignored;
    if (!list(&paths, &ignored))
        return QStringList();
    QStringList result;
    for (const QString &path : std::as_const(paths)) {
        Marks marks;
        if (readMarks(path, &marks) && marks.started && !marks.complete && !marks.undone &&
            !marks.kept && !HFileSystem::isLocked(QFile::encodeName(path)))
            result << path;
    }
    return result;
}

bool HJournal::undoable(const QString &path)
{
    Marks marks;
    return readMarks(path, &marks) && !marks.undone &&
           (marks.started || marks.complete || marks.kept);
}

QString HJournal::latestUndoable()
{
    QStringList paths;
    QString ignored;
    if (!list(&paths, &ignored) || paths.isEmpty() || !undoable(paths.last()))
        return QString();
    return paths.last();
}

// Named by a sequence number, not by the clock, which may go back: the
// names sort as the executions ran. Creating the name is exclusive, so two
// processes that picked one number end with two.
int HJournal::createNext(const QString &dir, HAppendFile &file, QString *path)
{
    qint64 sequence = nextSequence(dir);
    int failure = EEXIST;
    for (int tries = 0; tries < 100 && failure == EEXIST; ++tries, ++sequence) {
        *path = dir + QStringLiteral("/s%1").arg(sequence, 12, 10, QLatin1Char('0')) + kSuffix;
        failure = file.create(QFile::encodeName(*path));
    }
    return failure;
}

void HJournal::prune() const
{
    QStringList paths;
    QString ignored;
    if (!list(&paths, &ignored))
        return;
    // Only finished journals count and go. One whose execution did not end
    // (killed, or kept when its undo was offered) stays whatever its age: its
    // entries may wait under temporary names for its undo.
    QStringList finished;
    for (const QString &path : std::as_const(paths)) {
        Marks marks;
        if (path != m_path && readMarks(path, &marks) &&
            (marks.complete || marks.undone || !marks.started))
            finished << path;
    }
    // The journal being written counts among the kept.
    const qsizetype keep = kKept - (m_path.isEmpty() ? 0 : 1);
    for (qsizetype i = 0; i + keep < finished.size(); ++i) {
        // One still being written is never taken from its execution.
        if (!HFileSystem::isLocked(QFile::encodeName(finished.at(i)))) {
            QFile::remove(finished.at(i));
            QFile::remove(leftPath(finished.at(i)));
        }
    }
}