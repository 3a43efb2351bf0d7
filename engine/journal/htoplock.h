#ifndef ZELVANE_ENGINE_HTOPLOCK_H
#define ZELVANE_ENGINE_HTOPLOCK_H

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class HLockFile;

// One execution or undo at a time on a tree, whichever process runs it: a
// second one over the same top directory, or one above or below it, would
// rename entries the first has pinned or parked under temporary names. The
// holder locks a file named after the top directory's device and inode in the
// state directory's locks/ exclusively, and the file of every directory above
// it shared: two runs on sibling trees go on side by side, a run on a
// directory and one on a directory inside it do not. The locks go with the
// holder (and with a process that dies).
class HTopLock
{
public:
    HTopLock();
    ~HTopLock();
    HTopLock(const HTopLock &) = delete;
    HTopLock &operator=(const HTopLock &) = delete;

    // Takes the locks of the tree at top (a path as the system spells it),
    // waiting a little while another holder is in the way; false, with the
    // reason in words, when they cannot be had. A top that is gone has nothing
    // to guard: true without a lock.
    bool acquire(const QByteArray &top, QString *error);
    // The last acquire failed because another holder was in the way, not
    // because the state directory could not be used.
    bool wasBusy() const { return m_busy; }
    void release();

    // $XDG_STATE_HOME/zelvane/locks, beside the journals.
    static QString directory();
    // How long acquire waits for another holder, in milliseconds.
    static constexpr int kWaitMs = 1500;
    // Test hook: wait this long instead (0: try once).
    static void setWaitMs(int ms);

private:
    std::vector<std::unique_ptr<HLockFile>> m_locks;
    bool m_busy = false;
};

#endif
