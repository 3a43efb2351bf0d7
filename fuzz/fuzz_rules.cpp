/*
 * Builds a chain of one to four rules from the input and puts it through three trials. It runs
 * over made-up records in memory, each rule is written to XML and read back, and the chain is
 * executed on real files in a scratch tree. The order in which values are drawn from the provider
 * decides what an input means, so moving or adding a draw changes what stored inputs test. The
 * same rule objects serve all three trials, and a difference in the XML or the files ends in
 * abort().
 */
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "rules/haddnumberrule.h"
#include "rules/haddtextrule.h"
#include "rules/haddtimerule.h"
#include "rules/hchangecaserule.h"
#include "rules/hconverttextrule.h"
#include "rules/hfromlistrule.h"
#include "rules/hmovetextrule.h"
#include "rules/hremovetextrule.h"
#include "rules/hreplacetextrule.h"

#include "nativetree.h"

// A rule chain with arbitrary settings over arbitrary names: no crash, no
// hang, one result per record at every step, and every rule reads back
// from its own XML exactly what it wrote. Then the same chain runs over real
// files of those names and is executed: every file must still be there,
// once, in its directory.

namespace {

QTemporaryDir *g_dir = nullptr;

// Every file's content below dir, sorted; a directory counts as "dir:" and its name.
QList<QByteArray> contentsBelow(const QByteArray &dir)
{
    QList<QByteArray> result;
    for (const NativeEntry &entry : nativeTree(dir)) {
        if (entry.isDir) {
            result << "dir:" + entry.path;
            continue;
        }
        // The file's own name is left out and its directory kept: "/sub/a.txt" holding 7 gives
        // "/sub|7", and a file at the top gives "|7". A rename therefore changes nothing here,
        // while a lost, overwritten or moved file does.
        result << entry.path.left(entry.path.lastIndexOf('/')) + '|' + entry.content;
    }
    std::sort(result.begin(), result.end());
    return result;
}

void executeOnDisk(const QList<HBaseRule *> &chain, const QStringList &names)
{
    const QString dir = g_dir->filePath(QStringLiteral("tree"));
    const QByteArray nativeDir = QFile::encodeName(dir);
    // The tree of the previous input goes first, or its files would mix with the new ones.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir + QLatin1String("/sub"));
    int index = 0;
    QSet<QByteArray> made;
    for (const QString &name : names) {
        // Duplicates are looked for after encoding, since two different strings, such as ones with
        // different lone surrogates, can encode to the same bytes. The second would then overwrite
        // the first file.
        const QByteArray native = QFile::encodeName(name);
        // These names cannot be made as a single new entry: empty, the two dot names, one with a
        // separator or NUL, or one longer than the usual 255 bytes.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            name.contains(QLatin1Char('/')) || native.contains('\0') || native.size() > 255 ||
            made.contains(native))
            continue;
        made.insert(native);
        for (const QString &where : {dir, dir + QLatin1String("/sub")}) {
            QFile f(where + QLatin1Char('/') + name);
            // Each file made gets a number of its own as content, which identifies it after any
            // rename. The first name gets 1 at the top and 2 in sub.
            if (f.open(QIODevice::WriteOnly))
                f.write(QByteArray::number(++index));
        }
    }
    const QList<QByteArray> before = contentsBelow(nativeDir);

    HSearchSettings mgr;
    mgr.topPath = dir;
    mgr.renameTarget = 2;
    // As the window and zelvane-cli run it, twice.
    const HRecords records = HRun::search(mgr).records;
    // The rows point into records, which must stay alive through both runs.
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    const QList<bool> visible(rows.size(), true);
    for (int run = 0; run < 2; ++run)
        HRun::execute(chain, rows, visible, nullptr);

    // Renaming sub itself is allowed; what it holds must not change.
    QList<QByteArray> after = contentsBelow(nativeDir);
    QList<QByteArray> dirs;
    for (const QByteArray &entry : std::as_const(after))
        if (entry.startsWith("dir:"))
            dirs << entry;
    // The tree began with sub as its one directory, so none or two means that the execution lost
    // or made one.
    if (dirs.size() != 1)
        std::abort();
    // Drops the four characters of "dir:", so "dir:/x" gives "/x".
    const QByteArray subNow = dirs.first().mid(4);
    // Puts the old directory name back for the comparison: with sub renamed to x, "/x|7" becomes
    // "/sub|7" and "dir:/x" becomes "dir:/sub". Files at the top begin with '|' and stay as they
    // are.
    for (QByteArray &entry : after) {
        if (entry.startsWith(subNow + '|'))
            entry = "/sub" + entry.mid(subNow.size());
        else if (entry.startsWith("dir:"))
            entry = "dir:/sub";
    }
    // Changing the prefixes can upset the order, and the comparison goes place by place.
    std::sort(after.begin(), after.end());
    if (after != before) {
        std::fprintf(stderr, "files changed:\n%s\n---\n%s\n", before.join('\n').constData(),
                     after.join('\n').constData());
        std::abort();
    }
}

QString takeText(FuzzedDataProvider &in)
{
    const std::string bytes = in.ConsumeRandomLengthString(48);
    // The lowest bit of the first byte chooses the form. Even, it is part of UTF-8 text; odd, it
    // is dropped and the rest is taken as units.
    if (bytes.empty() || !(bytes[0] & 1))
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    // Raw UTF-16 now and then, so lone surrogates and U+FFFF turn up too.
    std::u16string units((bytes.size() - 1) / 2, u'\0');
    // Copied, not cast, because the bytes after the first need not be aligned for char16_t.
    std::memcpy(units.data(), bytes.data() + 1, units.size() * 2);
    return QString::fromStdU16String(units);
}

int takeInt(FuzzedDataProvider &in)
{
    // Half the draws stay near values a setting may plausibly have, negative ones included; the
    // others reach the whole range of int, where sums overflow most easily.
    return in.ConsumeBool() ? in.ConsumeIntegralInRange(-6, 40) : in.ConsumeIntegral<int>();
}

// The caller owns the rule returned.
HBaseRule *takeRule(FuzzedDataProvider &in)
{
    // Three of the nine values lead to the inserting rules, and 7 has no case of its own and falls
    // to the default.
    switch (in.ConsumeIntegralInRange(0, 8)) {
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
            number->Reset = takeInt(in);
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
        // The placement fields belong to the base class, so they are filled here once for all
        // three kinds.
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
        // Switches get any number too, so a rule has to cope with values other than 0 and 1.
        rule->HandleSuffix = takeInt(in);
        rule->RegExp = takeInt(in);
        rule->IgnoreCase = takeInt(in);
        return rule;
    }
    case 4: {
        auto *rule = new HReplaceTextRule;
        rule->Action = takeInt(in);
        rule->Before = takeText(in);
        rule->After = takeText(in);
        rule->HandleSuffix = takeInt(in);
        rule->RegExp = takeInt(in);
        rule->IgnoreCase = takeInt(in);
        return rule;
    }
    case 5: {
        auto *rule = new HChangeCaseRule;
        rule->Action = takeInt(in);
        rule->HandleSuffix = takeInt(in);
        return rule;
    }
    case 6: {
        // Mostly settings that convert, now and then any number.
        const auto setting = [&in](int last) {
            // Seven draws in eight stay within 0 to last, so setting(8) mostly gives 0 to 8.
            return in.ConsumeIntegralInRange(0, 7) != 0 ? in.ConsumeIntegralInRange(0, last)
                                                        : takeInt(in);
        };
        auto *rule = new HConvertTextRule;
        rule->Action = setting(8);
        rule->Variant = setting(3);
        rule->Tone = setting(2);
        rule->Separator = takeText(in);
        rule->LetterCase = setting(2);
        rule->Initials = takeInt(in);
        rule->HandleSuffix = takeInt(in);
        return rule;
    }
    case 8: {
        // Lines of arbitrary text, names a row may or may not have.
        auto *rule = new HFromListRule;
        rule->Names = takeText(in);
        rule->Mode = takeInt(in);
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
    // The same root element and indent as in the check below, since the two texts are compared as
    // strings.
    QDomElement rules = doc.createElement(QStringLiteral("rules"));
    doc.appendChild(rules);
    rule.writeXml(rules);
    return doc.toString(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Once the input is used up, the provider hands out the lowest value of a range, so even empty
    // input makes one rule.
    FuzzedDataProvider in(data, size);
    // Holds each rule once, while chain may point at one twice; rules are freed and checked
    // through this list.
    std::vector<std::unique_ptr<HBaseRule>> owned;
    QList<HBaseRule *> chain;
    const int ruleCount = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < ruleCount; ++i) {
        if (!chain.isEmpty() && in.ConsumeIntegralInRange(0, 9) == 0) {
            chain.append(chain.last()); // one rule twice in a row
            continue;
        }
        owned.emplace_back(takeRule(in));
        chain.append(owned.back().get());
    }

    const int recordCount = in.ConsumeIntegralInRange(0, 8);
    // Sized once and not grown afterwards, so the pointers put in rows stay valid.
    std::vector<HRenameInfo> records(static_cast<size_t>(recordCount));
    QList<HRenameInfo *> rows;
    for (HRenameInfo &r : records) {
        r.setTopPath(QStringLiteral("/zelvane-fuzz"));
        const bool isDir = in.ConsumeBool();
        // A directory's record has a path and an empty name. A file's path may be empty, which
        // puts it directly under the top, and only files use up the second draw.
        r.setOldPath(isDir || in.ConsumeBool() ? QLatin1Char('/') + takeText(in) : QString());
        r.setOldName(isDir ? QLatin1String("") : takeText(in));
        rows.append(&r);
    }

    HRun::runChain(chain, rows);
    for (HBaseRule *rule : std::as_const(chain))
        rule->description();

    for (const auto &rule : owned) {
        // Straight from the written elements: characters XML cannot hold are
        // the configuration file's business, not the rule's.
        QDomDocument doc;
        QDomElement rules = doc.createElement(QStringLiteral("rules"));
        doc.appendChild(rules);
        rule->writeXml(rules);
        // The copy is made from the type key alone, so a rule whose key creates nothing also stops
        // here.
        std::unique_ptr<HBaseRule> copy(HRuleKinds::create(rule->ruleType()));
        if (!copy)
            std::abort();
        copy->readXml(rules.firstChildElement(QStringLiteral("rule")));
        const QString written = doc.toString(1);
        const QString reread = xmlOf(*copy);
        // Comparing the written forms covers every field that writeXml puts out, without naming
        // the fields here.
        if (reread != written) {
            std::fprintf(stderr, "read back differs:\n%s\n---\n%s\n", qPrintable(written),
                         qPrintable(reread));
            std::abort();
        }
    }
    // Names close to each other beside the fuzzed ones, so that renames collide.
    QStringList names = {"a", "b", "a.txt", "b.txt", "1.txt", "ab"};
    // Directory records add empty names, which executeOnDisk() skips.
    for (const HRenameInfo &r : records)
        names << r.oldName();
    executeOnDisk(chain, names);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = new QTemporaryDir;
    // The executions' journals stay in the scratch folder, not in ~/.local/state.
    qputenv("XDG_STATE_HOME", QFile::encodeName(g_dir->filePath(QStringLiteral("state"))));
    return g_dir->isValid() ? 0 : 1;
}
