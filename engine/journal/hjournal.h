#ifndef ZELVANE_ENGINE_HJOURNAL_H
#define ZELVANE_ENGINE_HJOURNAL_H

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "engine/system/hfilesystem.h"

class HAppendFile;

// One rename of an execution, as the journal keeps it: enough to find the
// entry again under any of its names and to take it back.
struct HJournalStep
{
    QByteArray dir;  // absolute, as the system spells it
    QByteArray from; // its name before the execution
    QByteArray to;   // its name after it
    QByteArray temp; // where it stands aside in a cycle; empty when it does not
    HEntryStamp stamp;
    bool isDir = false;
};

// The journal of one execution: a line-based file under directory(), written
// and flushed to disk before the first rename, so that an execution that is
// killed half-way can still be taken back. Lines: the header, one "dir" line
// before the steps of each directory, one "step" line per rename in the order
// they complete, "begin" once all are on disk, then "done" marks, "stopped"
// when the execution was stopped before every step was tried, "complete", and
// later "kept" or "undone". Names and paths are percent-encoded bytes. A step
// carries the entry's identity: device, inode, type and (from version 2 on)
// birth time.
// A line counts only once its newline is there. An undo that left steps
// where the execution put them says how many in a file of its own beside the
// journal (leftPath), so that versions that know no such line still read
// the journal, and undo the rest.
class HJournal
{
public:
    enum class State
    {
        NotStarted, // killed while the journal was written: nothing renamed
        Running,    // its execution still holds the journal
        Incomplete, // killed half-way
        Complete,
        Stopped, // stopped by the user at a safe point: what was done can be undone
        PartlyUndone, // an undo left some steps (left()): they can be undone still
        Undone
    };

    HJournal();
    ~HJournal();
    HJournal(const HJournal &) = delete;
    HJournal &operator=(const HJournal &) = delete;

    // $XDG_STATE_HOME/zelvane/journal, or ~/.local/state/zelvane/journal.
    static QString directory();
    // The journal files there, oldest first; a missing directory holds none.
    // False, with the reason, when the directory cannot be read.
    static bool list(QStringList *paths, QString *error);
    // How many journals are kept; the oldest beyond go when a new one is written.
    static constexpr int kKept = 20;
    // The largest journal load reads (one of 200,000 renames takes some 20 MB).
    static constexpr qint64 kMaxBytes = qint64(512) * 1024 * 1024;

    // The journals whose execution died half-way and that nobody has undone or
    // chosen to keep since, oldest first. Reads only their ends.
    static QStringList unfinished();
    // The latest journal when it has begun and is not undone; empty otherwise.
    static QString latestUndoable();
    // Whether the journal has begun (or was kept) and is not undone.
    static bool undoable(const QString &path);

    // Reads a journal file or its bytes; false with the reason (naming the
    // line) when it is no journal or a step could reach outside its top directory.
    bool load(const QString &path, QString *error);
    bool parse(const QByteArray &data, QString *error);

    const QString &path() const { return m_path; }
    const QByteArray &top() const { return m_top; }
    const QDateTime &time() const { return m_time; }
    const std::vector<HJournalStep> &steps() const { return m_steps; }
    bool begun() const { return m_begun; }
    bool complete() const { return m_complete; }
    bool stopped() const { return m_stopped; }
    bool undone() const { return m_undone; }
    bool kept() const { return m_kept; }
    qsizetype doneCount() const { return m_doneCount; }
    // How many steps the last undo left where the execution put them; -1
    // when no undo left any.
    qsizetype left() const { return m_left; }
    // Where that count is kept for the journal at journalPath.
    static QString leftPath(const QString &journalPath);
    State state() const;
    static QString stateText(State state);

    // Writing, for an execution: creates a new journal of these steps (in the
    // order they will complete), flushes it to disk and holds it until finish()
    // or destruction. False, with the reason, when it cannot be written.
    bool begin(const QByteArray &top, std::vector<HJournalStep> steps, QString *error);
    // Step number `step` has its new name. Buffered: recovery never needs it.
    void markDone(qsizetype step);
    // Every step was tried, or, stopped, the execution ended before some were.
    void finish(bool stopped = false);
    // Why writing the journal after its header failed (a full disk); empty
    // while it did not. The execution stops at its next safe point: the
    // journal on disk still takes back what was done.
    const QString &writeFailure() const { return m_writeFailure; }

    // Takes hold of a loaded journal before undoing it, and reads it again;
    // false, with the reason, while its execution (or another undo) still runs.
    bool hold(QString *error);
    bool markUndone(QString *error);
    // An undo took back all but `left` steps: the journal stays undoable.
    bool markPartlyUndone(qsizetype left, QString *error);
    bool markKept(QString *error);

    // Test hook: called at every point where a kill must leave a journal that
    // can be undone, and where another program may race a rename.
    enum class TestPoint
    {
        Writing,       // between two parts of the journal
        BeforeRename,  // before each rename of an execution, and of an undo
        UnderTempName, // an entry has just stepped aside under its temporary name
        // Where another program may race a rename, for tests that race it:
        PinChecked,  // the entry's pin was checked, the rename comes next
        NameReserved // no RENAME_NOREPLACE: the new name holds our own empty entry
    };
    using TestHook = void (*)(TestPoint);
    static void setTestHook(TestHook hook);
    static void testPoint(TestPoint point)
    {
        if (s_hook)
            s_hook(point);
    }

private:
    // Reading (hjournalreader.cpp): each line after the first, the reason
    // where it does not fit.
    struct Reading;
    QString readLine(const QByteArray &line, Reading &reading);
    QString readPlace(const QList<QByteArray> &fields, Reading &reading);
    QString readMark(const QList<QByteArray> &fields);
    void readLeft();

    // Writing (hjournalwriter.cpp).
    bool appendMark(const QByteArray &line, QString *error);
    void flushMarks();
    void noteFailure(int error);

    // The journal directory (hjournalstore.cpp): a new file under the next
    // sequence number (0, or the error number; path gets the last name
    // tried), and the finished journals beyond kKept removed.
    static int createNext(const QString &dir, HAppendFile &file, QString *path);
    void prune() const;

    QString m_path;
    QByteArray m_top;
    QDateTime m_time;
    std::vector<HJournalStep> m_steps;
    bool m_begun = false;
    bool m_complete = false;
    bool m_stopped = false;
    bool m_undone = false;
    bool m_kept = false;
    qsizetype m_doneCount = 0;
    qsizetype m_left = -1;
    qsizetype m_whole = 0; // bytes up to the last whole line

    std::unique_ptr<HAppendFile> m_file;
    QByteArray m_pending; // done marks not yet written
    QString m_writeFailure;

    static TestHook s_hook;
};

#endif
