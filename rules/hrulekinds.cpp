// The rule kinds and the rule factory; they live with the rules so the engine includes none of
// them.
#include "engine/chain/hrulekind.h"
#include "rules/hrulekindlist.h"

const QList<HRuleKind> &HRuleKinds::all()
{
    // Built on the first call and constant from then on, so the pointers find() returns stay good.
    static const QList<HRuleKind> kinds = [] {
        QList<HRuleKind> list;
        // Each row has a type of its own, hence the generic lambda; the rule class comes from that
        // type, not from a value.
        forEachRuleKind([&list](auto row) {
            using Rule = typename decltype(row)::Rule;
            list.append({Rule::typeKey(), QString::fromUtf8(row.name),
                         QString::fromUtf8(row.menuText), QString::fromLatin1(row.actionName),
                         row.menuGroup, []() -> HBaseRule * {
                             return new Rule;
                         }});
        });
        return list;
    }();
    return kinds;
}

const HRuleKind *HRuleKinds::find(const QString &typeKey)
{
    for (const HRuleKind &kind : all()) {
        if (kind.typeKey == typeKey)
            return &kind;
    }
    return nullptr;
}

// Returns a new rule without a parent, or null for an unknown key.
HBaseRule *HRuleKinds::create(const QString &typeKey)
{
    const HRuleKind *kind = find(typeKey);
    return kind ? kind->create() : nullptr;
}
