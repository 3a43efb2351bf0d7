#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/chain/hbaserule.h"
#include "engine/record/hrenameinfo.h"
#include "engine/chain/hrulemgr.h"
#include "engine/run/hrun.h"

// loadConfig on arbitrary bytes must neither crash nor hang; whatever it
// accepts must run over a few names and save to a file that reads back to
// the very same file.

namespace {

QTemporaryDir *g_dir = nullptr;

QString scratch(const char *name)
{
    return g_dir->filePath(QString::fromLatin1(name));
}

// The rules loadConfig appended; the caller owns them from here on.
std::vector<std::unique_ptr<HBaseRule>> takeRules(HRuleMgr &mgr)
{
    std::vector<std::unique_ptr<HBaseRule>> owned(mgr.ruleChain.cbegin(), mgr.ruleChain.cend());
    mgr.ruleChain.clear();
    return owned;
}

QList<HBaseRule *> chainOf(const std::vector<std::unique_ptr<HBaseRule>> &owned)
{
    QList<HBaseRule *> chain;
    for (const auto &rule : owned)
        chain.append(rule.get());
    return chain;
}

QByteArray saveAndRead(HRuleMgr &mgr, const QList<HBaseRule *> &chain, const QString &fileName)
{
    HLend lend(mgr, chain);
    if (mgr.saveConfig(fileName) != 0)
        std::abort();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

void runOverNames(HRuleMgr &mgr, const QList<HBaseRule *> &chain)
{
    static const char *const names[] = {"a.txt",    "IMG_001.jpg",       "【A】x【B】.jpg",
                                        ".profile", "报告 2021.old.doc", ""};
    HRenameInfo records[6];
    QList<HRenameInfo *> rows;
    for (int i = 0; i < 6; ++i) {
        records[i].setTopPath(QStringLiteral("/zelvane-fuzz"));
        records[i].setOldPath(i < 5 ? QString() : QStringLiteral("/2020/May"));
        records[i].setOldName(QString::fromUtf8(names[i]));
        rows.append(&records[i]);
    }
    HRun::runChain(mgr, chain, rows);
    // The chain keeps no copies once it is done.
    for (HBaseRule *rule : chain) {
        if (!rule->resultList.isEmpty())
            std::abort();
        rule->description();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = new QTemporaryDir;
    return g_dir->isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile in(scratch("in.cfg"));
        if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        in.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    HRuleMgr first;
    const int loaded = first.loadConfig(scratch("in.cfg"));
    const auto firstRules = takeRules(first);
    if (loaded == 0) {
        runOverNames(first, chainOf(firstRules));
        const QByteArray once = saveAndRead(first, chainOf(firstRules), scratch("once.cfg"));
        HRuleMgr second;
        const int reloaded = second.loadConfig(scratch("once.cfg"));
        const auto secondRules = takeRules(second);
        if (reloaded != 0) {
            std::fprintf(stderr, "saved file does not load:\n%s\n", once.constData());
            std::abort();
        }
        const QByteArray twice = saveAndRead(second, chainOf(secondRules), scratch("twice.cfg"));
        if (once != twice) {
            std::fprintf(stderr, "saved twice differs:\n%s\n---\n%s\n", once.constData(),
                         twice.constData());
            std::abort();
        }
    }
    return 0;
}
