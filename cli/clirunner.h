#ifndef ZELVANE_CLI_CLIRUNNER_H
#define ZELVANE_CLI_CLIRUNNER_H

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "engine/chain/hchain.h"
#include "engine/record/hsearchsettings.h"
#include "engine/run/hrun.h"

class HBaseRule;
class HRenameInfo;

// Runs a saved rule chain over a directory the way the window does (HRun):
// same search, same row order, same name filter, only visible entries renamed.
// Unlike the window's rows, the runner itself owns the records and the rules.
class CliRunner
{
public:
    CliRunner();
    ~CliRunner();
    CliRunner(const CliRunner &) = delete;
    CliRunner &operator=(const CliRunner &) = delete;

    // Empty once loaded; else why not: the file is missing, cannot be parsed
    // or holds a rule this build does not know (it would silently be left out).
    QString loadConfig(const QString &fileName);
    // The chain of a saved preset (HPresets); its search settings stay the
    // defaults. Empty once loaded; else why not (an unknown name, a damaged file).
    QString loadPreset(const QString &name);

    HSearchSettings &settings() { return m_settings; }
    // One line for each rule of the chain that lacks its data and so changes
    // no name ("第 1 条规则“转换文字”：转换数据缺失（…）").
    QStringList missingData() const;
    // The first rule with a setting that cannot work, in words; empty when none.
    QString invalidSetting() const;

    // Lists the entries anew, in the window's order, and marks which of them
    // the name filter (renamePath.filterText) leaves visible.
    void search();
    // The entries given by path instead (HRun::select), with the top made the
    // directory that holds them all; problems gets a line for each path left out.
    void select(const QStringList &paths, QStringList *problems);
    // Runs the rule chain over every entry, hidden ones included, and plans the
    // renames of the visible ones. Returns how many of those would be refused.
    int preview();
    // Renames the visible entries as planned. Returns how many of them were
    // refused, failed or (the current task cancelled: HTask) not tried.
    int execute();

    int count() const { return int(m_entries.size()); }
    HRenameInfo *entry(int i) const { return m_entries.at(i); }
    bool isVisible(int i) const { return m_visible.at(i); }
    int visibleCount() const;
    // Preview, or the refusal a preview predicts, until an execution set the outcome.
    HOutcome outcome(int i) const { return m_outcomes.at(i); }
    // Why a row was refused or failed; empty otherwise.
    QString reason(int i) const { return m_reasons.at(i); }
    // What the last execution left: its journal, and why it did not run
    // (busy) or its journal failed.
    const HExecuted &executed() const { return m_executed; }
    // Directories the search could not read, a line each.
    const QStringList &unreadable() const { return m_unreadable; }

    // Path below the top directory without a leading '/', with the file name if any.
    static QString relativeOld(const HRenameInfo &info);
    static QString relativeNew(const HRenameInfo &info);

private:
    // The rows the name filter leaves visible, once after a search or selection.
    void markVisible();

    HSearchSettings m_settings;
    QStringList m_unreadable;
    HChain m_rules;
    QList<HBaseRule *> m_chain;
    HRecords m_records;
    QList<HRenameInfo *> m_entries;
    QList<bool> m_visible;
    QList<HOutcome> m_outcomes;
    QList<QString> m_reasons;
    HExecuted m_executed;
};

#endif
