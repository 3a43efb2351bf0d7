/*
 * Runs one rule over a list of records and moves its settings to and from XML. process copies the
 * caller's records while processTaken takes them over; both end in runOver, which calls the
 * virtual renameOne on one record after another. Defaults, reading and writing all walk the list
 * from the virtual fields(), and clone uses writing and reading in turn, so a setting left out of
 * that list would be lost in a copy.
 */
#include "engine/chain/hbaserule.h"

#include <QDomDocument>

#include <utility>

#include "engine/chain/hrulekind.h"
#include "engine/chain/hxmlfield.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/htask.h"

HBaseRule::HBaseRule(QObject *parent) : QObject(parent) {}

HBaseRule::~HBaseRule() = default;

// Has to be called from the constructor of the concrete rule: while the base constructor runs, the
// virtual fields() would still give the empty list and no default would be set. For an unknown key
// the name stays as it was.
void HBaseRule::setKind(const QString &typeKey)
{
    m_ruleType = typeKey;
    if (const HRuleKind *kind = HRuleKinds::find(typeKey))
        m_ruleName = kind->name;
    for (const HRuleField &field : fields())
        field.setDefault(*this);
}

const HRuleFields &HBaseRule::fields() const
{
    // Static, because callers get a reference that must outlive the call.
    static const HRuleFields none;
    return none;
}

int HBaseRule::readXml(const QDomElement &rule)
{
    readTextElement(rule, QStringLiteral("RuleType"), m_ruleType);
    readTextElement(rule, QStringLiteral("RuleName"), m_ruleName);
    for (const HRuleField &field : fields())
        field.read(*this, rule);
    return 0;
}

int HBaseRule::writeXml(QDomElement &rules)
{
    QDomElement rule = rules.ownerDocument().createElement(QStringLiteral("rule"));
    rules.appendChild(rule);
    appendTextElement(rule, QStringLiteral("RuleType"), m_ruleType);
    appendTextElement(rule, QStringLiteral("RuleName"), m_ruleName);
    for (const HRuleField &field : fields())
        field.append(*this, rule);
    return 0;
}

// The output has one record for each input entry, in the same order. A null entry becomes an empty
// record instead of a gap, so later positions do not shift.
HRuleOutput HBaseRule::process(const QList<HRenameInfo *> &input)
{
    HRecords copies;
    copies.reserve(size_t(input.size()));
    for (const HRenameInfo *previous : input) {
        // A copy shares the record's data until the rule changes it.
        auto info = previous ? std::make_unique<HRenameInfo>(*previous)
                             : std::make_unique<HRenameInfo>();
        if (previous)
            info->advance();
        copies.push_back(std::move(info));
    }
    return runOver(std::move(copies));
}

HRuleOutput HBaseRule::processTaken(HRecords records)
{
    // No entry may be null here, unlike in process.
    for (const auto &info : records)
        info->advance();
    return runOver(std::move(records));
}

HRuleOutput HBaseRule::runOver(HRecords records)
{
    HRuleOutput output;
    output.records = std::move(records);
    // Taken after the move into output. The pointers stay valid when output is returned, since the
    // records themselves do not move.
    const QList<HRenameInfo *> pointers = output.pointers();
    HRuleRun run(pointers);
    HTask::begin(HTaskStep::Preview, pointers.size());
    // A stop is looked for at positions 0, 1024, 2048 and so on, not at each record. After a stop
    // the output still holds all records, the later ones not yet renamed by this rule.
    for (run.m_index = 0; run.m_index < pointers.size(); ++run.m_index) {
        // Stopped: the chain's results are dropped, whatever rule they came to.
        if ((run.m_index & 1023) == 0 && HTask::stopRequested())
            break;
        // Results of 0, -1 and 0 count as two renamed; the refused record stays in the output.
        if (renameOne(pointers.at(run.m_index), run) >= 0)
            ++run.m_renamed;
        HTask::advance();
    }
    output.renamed = run.m_renamed;
    output.remark = run.remark;
    return output;
}

QList<HRenameInfo *> HRuleOutput::pointers() const
{
    QList<HRenameInfo *> list;
    list.reserve(qsizetype(records.size()));
    for (const auto &record : records)
        list.append(record.get());
    return list;
}

HBaseRule *HBaseRule::clone() const
{
    // The caller owns the copy.
    HBaseRule *copy = HRuleKinds::create(m_ruleType);
    if (!copy)
        return nullptr;
    // The settings go through the stored form, the one place that knows them all.
    QDomDocument doc;
    QDomElement rules = doc.createElement(QStringLiteral("rules"));
    // writeXml is not const, so the cast is needed. It appends a single rule element, which the
    // next line reads back.
    const_cast<HBaseRule *>(this)->writeXml(rules);
    copy->readXml(rules.firstChildElement());
    return copy;
}

int HBaseRule::renameOne(HRenameInfo *, HRuleRun &)
{
    // A rule that does not override this renames nothing.
    return -1;
}

QString HBaseRule::description()
{
    return QLatin1String("");
}

QString HBaseRule::missingData()
{
    return QString();
}

QString HBaseRule::invalidSetting() const
{
    return QString();
}
