#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/hbaserule.h"
#include "engine/hrenameinfo.h"
#include "engine/hrulemgr.h"

// loadConfig on arbitrary bytes must neither crash nor hang; whatever it
// accepts must run over a few names and save to a file that reads back to
// the very same file.

namespace {

QTemporaryDir *g_dir = nullptr;

QString scratch(const char *name)
{
    return g_dir->filePath(QString::fromLatin1(name));
}

QByteArray saveAndRead(HRuleMgr &mgr, const QString &fileName)
{
    if (mgr.saveConfig(fileName) != 0)
        std::abort();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

void runOverNames(HRuleMgr &mgr)
{
    static const char *const names[] = {"a.txt",    "IMG_001.jpg",       "【A】x【B】.jpg",
                                        ".profile", "报告 2021.old.doc", ""};
    HRenameInfo records[6];
    for (int i = 0; i < 6; ++i) {
        records[i].setTopPath(QStringLiteral("/zelvane-fuzz"));
        records[i].setOldPath(i < 5 ? QString() : QStringLiteral("/2020/May"));
        records[i].setOldName(QString::fromUtf8(names[i]));
        mgr.renameInfos.append(&records[i]);
    }
    mgr.runRules();
    for (HBaseRule *rule : std::as_const(mgr.ruleChain)) {
        if (rule->resultList.size() != 6)
            std::abort();
        rule->description();
    }
    mgr.renameInfos.clear();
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
    if (first.loadConfig(scratch("in.cfg")) == 0) {
        runOverNames(first);
        const QByteArray once = saveAndRead(first, scratch("once.cfg"));
        HRuleMgr second;
        if (second.loadConfig(scratch("once.cfg")) != 0) {
            std::fprintf(stderr, "saved file does not load:\n%s\n", once.constData());
            std::abort();
        }
        const QByteArray twice = saveAndRead(second, scratch("twice.cfg"));
        if (once != twice) {
            std::fprintf(stderr, "saved twice differs:\n%s\n---\n%s\n", once.constData(),
                         twice.constData());
            std::abort();
        }
        qDeleteAll(second.ruleChain);
    }
    qDeleteAll(first.ruleChain);
    return 0;
}
