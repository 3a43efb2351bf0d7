/*
 * Writes a journal from its header to its closing marks. An execution goes through begin, markDone
 * and finish; an undo takes the file again with hold and appends its result. An open m_file is
 * what lets marks be written, and between begin and finish they gather in m_pending, in order. The
 * first failed write is kept in m_writeFailure and stops further buffered marks.
 */
#include "engine/journal/hjournal.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cerrno>

#include "engine/journal/hjournalcodec.h"

namespace {

// Parts of the header written between two test points: a kill can land in any.
const qsizetype kChunk = 64 * 1024;
const qsizetype kMarkBuffer = 4096;

} // namespace

HJournal::TestHook HJournal::s_hook = nullptr;

void HJournal::setTestHook(TestHook hook)
{
    s_hook = hook;
}

HJournal::HJournal() = default;

HJournal::~HJournal()
{
    // Without a finish the buffered marks still go out, but no "complete" follows, so the journal
    // counts as unfinished.
    flushMarks();
}
bool HJournal::begin(const QByteArray &top, std::vector<HJournalStep> steps, QString *error)
{
    const QString dir = directory();
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("无法建立日志目录 %1").arg(dir);
        return false;
    }
    m_time = QDateTime::currentDateTimeUtc();
    m_top = top;
    m_steps = std::move(steps);
    m_begun = m_complete = m_stopped = m_undone = m_kept = false;
    m_doneCount = 0;
    m_left = -1;

    const QByteArray text = HJournalCodec::header(m_time, m_top, m_steps);
    auto file = std::make_unique<HAppendFile>();
    int failure = createNext(dir, *file, &m_path);
    // A header of 150000 bytes goes out as 65536, 65536 and 18928.
    for (qsizetype at = 0; failure == 0 && at < text.size(); at += kChunk) {
        testPoint(TestPoint::Writing);
        failure = file->append(text.constData() + at, qMin(kChunk, text.size() - at));
    }
    if (failure == 0)
        failure = file->sync();
    // Syncing the file does not secure its new name; that takes a sync of the directory.
    if (failure == 0)
        failure = HFileSystem::syncDir(QFile::encodeName(dir));
    if (failure != 0) {
        *error =
            QStringLiteral("无法写入撤销日志 %1：%2").arg(m_path, HFileSystem::errorText(failure));
        // Only a file this call opened is removed: after EEXIST the name belongs to another
        // journal.
        if (file->isOpen()) {
            file->close();
            QFile::remove(m_path);
        }
        m_path.clear();
        return false;
    }
    m_file = std::move(file);
    m_begun = true;
    m_whole = text.size();
    // Needs m_path set: pruning passes over this journal and reserves one of the kept places for
    // it.
    prune();
    return true;
}

// A mark may still be in memory when the process is killed, so undo finds entries by their stamps
// on disk, not by these lines.
void HJournal::markDone(qsizetype step)
{
    if (!m_file)
        return;
    m_pending += "done ";
    HJournalCodec::appendNumber(m_pending, step);
    m_pending += '\n';
    ++m_doneCount;
    if (m_pending.size() >= kMarkBuffer)
        flushMarks();
}

void HJournal::flushMarks()
{
    if (m_file && !m_pending.isEmpty() && m_writeFailure.isEmpty())
        noteFailure(m_file->append(m_pending.constData(), m_pending.size()));
    // Dropped even when not written: lines after a failed append would hide a gap.
    m_pending.clear();
}

void HJournal::noteFailure(int error)
{
    if (error != 0 && m_writeFailure.isEmpty())
        m_writeFailure =
            QStringLiteral("无法写入撤销日志 %1：%2").arg(m_path, HFileSystem::errorText(error));
}

void HJournal::finish(bool stopped)
{
    if (!m_file)
        return;
    // After a failed write the end would follow a gap: the journal stays
    // unfinished, and its undo goes by what is on disk.
    if (stopped)
        m_pending += "stopped\n";
    m_pending += "complete\n";
    m_stopped = stopped;
    flushMarks();
    if (m_writeFailure.isEmpty())
        noteFailure(m_file->sync());
    m_complete = m_writeFailure.isEmpty();
    // From here on markDone does nothing, and hold has to open the file again by its path.
    m_file.reset();
}

// Undo calls this before it reads the steps, since the load here may change them. Later calls
// return at once while m_file is open.
bool HJournal::hold(QString *error)
{
    if (m_file)
        return true;
    if (m_path.isEmpty()) {
        *error = QStringLiteral("没有日志");
        return false;
    }
    auto file = std::make_unique<HAppendFile>();
    const int failure = file->open(QFile::encodeName(m_path));
    if (failure != 0) {
        *error = failure == EWOULDBLOCK
                     ? QStringLiteral("这次改名仍在进行中，或正被另一个程序撤销：%1").arg(m_path)
                     : QStringLiteral("无法打开日志 %1：%2")
                           .arg(m_path, HFileSystem::errorText(failure));
        return false;
    }
    // Read again under the lock: what it says now is what counts.
    const QString path = m_path;
    if (!load(path, error))
        return false;
    // A line the dead writer left half-written would run into the next mark.
    const int cut = file->truncate(m_whole);
    if (cut != 0) {
        *error = QStringLiteral("无法写入日志 %1：%2").arg(m_path, HFileSystem::errorText(cut));
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool HJournal::appendMark(const QByteArray &line, QString *error)
{
    if (!hold(error))
        return false;
    // Buffered marks go first, so the file keeps their order.
    flushMarks();
    int failure = m_file->append(line.constData(), line.size());
    if (failure == 0)
        failure = m_file->sync();
    if (failure != 0) {
        *error = QStringLiteral("无法写入日志 %1：%2").arg(m_path, HFileSystem::errorText(failure));
        return false;
    }
    return true;
}

bool HJournal::markUndone(QString *error)
{
    if (!appendMark(QByteArrayLiteral("undone\n"), error))
        return false;
    m_undone = true;
    m_left = -1;
    // Removed only after "undone" is synced: a crash in between leaves a spare count, not a partly
    // undone journal without one.
    QFile::remove(leftPath(m_path));
    return true;
}

// The count goes into a file beside the journal, replaced whole on each try, and the journal gets
// no mark, so it can still be undone.
bool HJournal::markPartlyUndone(qsizetype left, QString *error)
{
    if (!hold(error))
        return false;
    const QString path = leftPath(m_path);
    QSaveFile file(path);
    const QByteArray text = "left " + QByteArray::number(left) + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = QStringLiteral("无法写入日志 %1：%2").arg(path, file.errorString());
        return false;
    }
    m_left = left;
    return true;
}

bool HJournal::markKept(QString *error)
{
    if (!appendMark(QByteArrayLiteral("kept\n"), error))
        return false;
    m_kept = true;
    return true;
}
