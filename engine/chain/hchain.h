#ifndef ZELVANE_ENGINE_HCHAIN_H
#define ZELVANE_ENGINE_HCHAIN_H

#include <QList>

#include <memory>
#include <vector>

class HBaseRule;

// A rule chain that owns its rules, first to last: what a configuration file
// or a preset holds, and what a run on another thread works with while the
// window's rules may be edited.
class HChain
{
public:
    HChain();
    ~HChain();
    HChain(HChain &&) noexcept;
    HChain &operator=(HChain &&) noexcept;
    HChain(const HChain &) = delete;
    HChain &operator=(const HChain &) = delete;

    // Copies of these rules, with the same settings; a kind this build does
    // not know is left out.
    static HChain copyOf(const QList<HBaseRule *> &rules);

    void append(std::unique_ptr<HBaseRule> rule);
    // The rules, still owned here.
    QList<HBaseRule *> rules() const;
    // Gives the rules to a new owner (the window's rule rows) and empties the chain.
    QList<HBaseRule *> release();
    qsizetype size() const { return qsizetype(m_rules.size()); }
    bool isEmpty() const { return m_rules.empty(); }

private:
    std::vector<std::unique_ptr<HBaseRule>> m_rules;
};

#endif
