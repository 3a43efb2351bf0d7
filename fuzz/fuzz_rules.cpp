#include <QDomDocument>
#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/hbaserule.h"
#include "engine/hrenameinfo.h"
#include "engine/hrulemgr.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"

// A rule chain with arbitrary settings over arbitrary names: no crash, no
// hang, one result per record at every step, and every rule reads back
// from its own XML exactly what it wrote.

namespace {

QString takeText(FuzzedDataProvider &in)
{
    const std::string bytes = in.ConsumeRandomLengthString(48);
    if (bytes.empty() || !(bytes[0] & 1))
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    // Raw UTF-16 now and then, so lone surrogates and U+FFFF turn up too.
    std::u16string units((bytes.size() - 1) / 2, u'\0');
    std::memcpy(units.data(), bytes.data() + 1, units.size() * 2);
    return QString::fromStdU16String(units);
}

int takeInt(FuzzedDataProvider &in)
{
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(-6, 40) : in.ConsumeIntegral<int>();
}

HBaseRule *takeRule(FuzzedDataProvider &in)
{
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
    case 1:
    case 2: {
        HAddTextRule *rule;
        switch (in.ConsumeIntegralInRange(0, 2)) {
        case 0:
            rule = new HAddTextRule;
            rule->AddText = takeText(in);
            break;
        case 1: {
            auto *number = new HAddNumberRule;
            number->Start = takeInt(in);
            number->Step = takeInt(in);
            number->Zero = takeInt(in);
            rule = number;
            break;
        }
        default: {
            auto *time = new HAddTimeRule;
            time->TimeSource = takeInt(in);
            time->TimeFormat = takeInt(in);
            time->TimeFormatStr = takeText(in);
            rule = time;
            break;
        }
        }
        rule->Refer = takeInt(in);
        rule->Position = takeInt(in);
        rule->ReferText = takeText(in);
        rule->ReferText2 = takeText(in);
        return rule;
    }
    case 3: {
        auto *rule = new HRemoveTextRule;
        rule->Refer = takeInt(in);
        rule->Target = takeText(in);
        rule->Position1 = takeInt(in);
        rule->Position2 = takeInt(in);
        rule->ReferText1 = takeText(in);
        rule->ReferText2 = takeText(in);
        rule->OccurIndex = takeInt(in);
        rule->HandleSuffix = takeInt(in);
        return rule;
    }
    case 4: {
        auto *rule = new HReplaceTextRule;
        rule->Action = takeInt(in);
        rule->Before = takeText(in);
        rule->After = takeText(in);
        rule->HandleSuffix = takeInt(in);
        return rule;
    }
    default: {
        auto *rule = new HMoveTextRule;
        rule->Refer = takeInt(in);
        rule->SrcTextIndex = takeInt(in);
        rule->SrcFrontText = takeText(in);
        rule->SrcEndText = takeText(in);
        rule->DstTextIndex = takeInt(in);
        rule->DstText = takeText(in);
        rule->StartPos = takeInt(in);
        rule->EndPos = takeInt(in);
        rule->DstPos = takeInt(in);
        return rule;
    }
    }
}

QString xmlOf(HBaseRule &rule)
{
    QDomDocument doc;
    QDomElement rules = doc.createElement(QStringLiteral("rules"));
    doc.appendChild(rules);
    rule.writeXml(rules);
    return doc.toString(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    std::vector<std::unique_ptr<HBaseRule>> owned;
    HRuleMgr mgr;
    const int ruleCount = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < ruleCount; ++i) {
        if (!mgr.ruleChain.isEmpty() && in.ConsumeIntegralInRange(0, 9) == 0) {
            mgr.ruleChain.append(mgr.ruleChain.last()); // one rule twice in a row
            continue;
        }
        owned.emplace_back(takeRule(in));
        mgr.ruleChain.append(owned.back().get());
    }

    const int recordCount = in.ConsumeIntegralInRange(0, 8);
    std::vector<HRenameInfo> records(static_cast<size_t>(recordCount));
    for (HRenameInfo &r : records) {
        r.setTopPath(QStringLiteral("/zelvane-fuzz"));
        const bool isDir = in.ConsumeBool();
        r.setOldPath(isDir || in.ConsumeBool() ? QLatin1Char('/') + takeText(in) : QString());
        r.setOldName(isDir ? QLatin1String("") : takeText(in));
        mgr.renameInfos.append(&r);
    }

    mgr.runRules();
    for (HBaseRule *rule : std::as_const(mgr.ruleChain)) {
        if (rule->resultList.size() != recordCount)
            std::abort();
        rule->description();
    }

    for (const auto &rule : owned) {
        // Straight from the written elements: characters XML cannot hold are
        // the configuration file's business, not the rule's.
        QDomDocument doc;
        QDomElement rules = doc.createElement(QStringLiteral("rules"));
        doc.appendChild(rules);
        rule->writeXml(rules);
        std::unique_ptr<HBaseRule> copy(HRuleMgr::createRule(rule->ruleType()));
        if (!copy)
            std::abort();
        copy->readXml(rules.firstChildElement(QStringLiteral("rule")));
        const QString written = doc.toString(1);
        const QString reread = xmlOf(*copy);
        if (reread != written) {
            std::fprintf(stderr, "read back differs:\n%s\n---\n%s\n", qPrintable(written),
                         qPrintable(reread));
            std::abort();
        }
    }
    mgr.ruleChain.clear();
    mgr.renameInfos.clear();
    return 0;
}
