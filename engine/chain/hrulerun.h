#ifndef ZELVANE_ENGINE_HRULERUN_H
#define ZELVANE_ENGINE_HRULERUN_H

#include <QList>
#include <QString>

#include <memory>
#include <vector>

class HRenameInfo;

// Records owned by whoever made them: a search, a selection, a rule's run.
using HRecords = std::vector<std::unique_ptr<HRenameInfo>>;

// What a rule works out once per run and reuses for every record (a directory's
// count, the lines of a list); each kind defines its own.
class HRuleRunState
{
public:
    virtual ~HRuleRunState() = default;
};

// One run of one rule over records in the order the list shows them: what a
// rule needs to know beyond its settings and the record at hand. A rule keeps
// nothing of a run; what the run found that its description tells is the
// run's remark.
class HRuleRun
{
public:
    explicit HRuleRun(const QList<HRenameInfo *> &records) : m_records(records) {}

    const QList<HRenameInfo *> &records() const { return m_records; }
    // The record's place among them.
    qsizetype index() const { return m_index; }
    bool isLast() const { return m_index == m_records.size() - 1; }
    // How many records before this one the rule renamed.
    qsizetype renamed() const { return m_renamed; }

    // The rule's own data for this run, made at its first use.
    template <class State>
    State &state()
    {
        if (!m_state)
            m_state = std::make_unique<State>();
        return static_cast<State &>(*m_state);
    }

    // Appended to the rule's description while this run's results are shown
    // ("，多出 3 行"); empty for most runs.
    QString remark;

private:
    friend class HBaseRule;

    const QList<HRenameInfo *> &m_records;
    qsizetype m_index = 0;
    qsizetype m_renamed = 0;
    std::unique_ptr<HRuleRunState> m_state;
};

// What one run of a rule made: a renamed copy of each record it was given, in
// order.
struct HRuleOutput
{
    HRecords records;
    qsizetype renamed = 0;
    QString remark;

    QList<HRenameInfo *> pointers() const;
};

#endif
