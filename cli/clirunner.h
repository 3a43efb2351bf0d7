#ifndef ZELVANE_CLI_CLIRUNNER_H
#define ZELVANE_CLI_CLIRUNNER_H

#include <QList>
#include <QString>
#include <functional>

#include "engine/hrulemgr.h"

class HRenameInfo;

// Runs a saved rule chain over a directory the way the window does: same
// search, same row order, same name filter, only visible entries renamed.
// Unlike the window's rows, the runner itself owns the records and the rules.
class CliRunner
{
public:
    enum Outcome
    {
        Pending = -2,
        Failed = -1,
        Unchanged = 0,
        Renamed = 1
    };

    CliRunner();
    ~CliRunner();
    CliRunner(const CliRunner &) = delete;
    CliRunner &operator=(const CliRunner &) = delete;

    // 0 loaded; -1 with a message in error when the file is missing, cannot be
    // parsed or holds a rule this build does not know (it would silently be left out).
    int loadConfig(const QString &fileName, QString *error);

    HRuleMgr &manager() { return m_mgr; }

    // Lists the entries anew, in the window's order, and marks which of them
    // the name filter (renamePath.filterText) leaves visible.
    void search();
    // Runs the rule chain over every entry, hidden ones included.
    void preview();
    // Renames the visible entries in order; progress gets (done, total).
    // Returns the number of failed renames.
    int execute(const std::function<void(int, int)> &progress = {});

    int count() const { return int(m_entries.size()); }
    HRenameInfo *entry(int i) const { return m_entries.at(i); }
    bool isVisible(int i) const { return m_visible.at(i); }
    int visibleCount() const;
    Outcome outcome(int i) const { return m_outcomes.at(i); }

    // The window shows an empty subdirectory as "/".
    static QString shownPath(const QString &path);
    // Stable, descending by the shown subdirectory, as the window's list sorts right after a
    // search.
    static void sortAsShown(QList<HRenameInfo *> &infos);
    // The window's name filter: a case-sensitive substring of the file name or the new
    // subdirectory.
    static bool matchesFilter(const HRenameInfo &info, const QString &filter);
    // Path below the top directory without a leading '/', with the file name if any.
    static QString relativeOld(const HRenameInfo &info);
    static QString relativeNew(const HRenameInfo &info);

private:
    void clearEntries();

    HRuleMgr m_mgr;
    QList<HBaseRule *> m_rules;
    QList<HRenameInfo *> m_entries;
    QList<bool> m_visible;
    QList<Outcome> m_outcomes;
};

#endif
