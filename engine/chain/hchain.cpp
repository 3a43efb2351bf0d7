/*
 * Keeps the rules of a chain in order and owns them through unique_ptr. No null is ever stored, so
 * readers need not check for one.
 */
#include "engine/chain/hchain.h"

#include "engine/chain/hbaserule.h"

// Defaulted here and not in the header, because destroying the rules needs the full HBaseRule
// class.
HChain::HChain() = default;
HChain::~HChain() = default;
HChain::HChain(HChain &&) noexcept = default;
HChain &HChain::operator=(HChain &&) noexcept = default;

HChain HChain::copyOf(const QList<HBaseRule *> &rules)
{
    HChain chain;
    for (const HBaseRule *rule : rules) {
        // Null entries and failed clones are skipped, so the copy can be shorter than the input.
        if (HBaseRule *copy = rule ? rule->clone() : nullptr)
            chain.append(std::unique_ptr<HBaseRule>(copy));
    }
    return chain;
}

void HChain::append(std::unique_ptr<HBaseRule> rule)
{
    if (rule)
        m_rules.push_back(std::move(rule));
}

// The pointers are valid only while the chain keeps its rules.
QList<HBaseRule *> HChain::rules() const
{
    QList<HBaseRule *> list;
    list.reserve(size());
    for (const auto &rule : m_rules)
        list.append(rule.get());
    return list;
}

QList<HBaseRule *> HChain::release()
{
    QList<HBaseRule *> list;
    list.reserve(size());
    for (auto &rule : m_rules)
        list.append(rule.release());
    // Without this, size() would still count the emptied entries.
    m_rules.clear();
    return list;
}
