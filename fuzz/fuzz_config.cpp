/*
 * Writes each input to a scratch file, reads it as a configuration and aborts when an accepted one
 * does not survive being saved. The accepted rules first run over six sample records. Then the
 * configuration is written, read and written again, and the two saved files are compared byte for
 * byte. The initializer must have made the scratch directory before the first input, since each
 * round overwrites the same file names in it.
 */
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
#include "engine/chain/hconfigfile.h"
#include "engine/chain/hrulekind.h"
#include "engine/run/hrun.h"

// A configuration file of arbitrary bytes must neither crash nor hang the read; what it
// accepts must run over a few names and save to a file that reads back to
// the very same file.

namespace {

QTemporaryDir *g_dir = nullptr;

QString scratch(const char *name)
{
    return g_dir->filePath(QString::fromLatin1(name));
}

QByteArray saveAndRead(const HConfigRead &read, const QString &fileName)
{
    if (!HConfigFile::write(fileName, read.settings, read.chain.rules()))
        std::abort();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    return f.readAll();
}

void runOverNames(const QList<HBaseRule *> &chain)
{
    static const char *const names[] = {"a.txt",    "IMG_001.jpg",       "【A】x【B】.jpg",
                                        ".profile", "报告 2021.old.doc", ""};
    // The rows only point into this array, so it has to live until the chain has run.
    HRenameInfo records[6];
    QList<HRenameInfo *> rows;
    for (int i = 0; i < 6; ++i) {
        records[i].setTopPath(QStringLiteral("/zelvane-fuzz"));
        // The last record gets a path and an empty name, the others a name directly under the top.
        records[i].setOldPath(i < 5 ? QString() : QStringLiteral("/2020/May"));
        records[i].setOldName(QString::fromUtf8(names[i]));
        rows.append(&records[i]);
    }
    HRun::runChain(chain, rows);
    for (HBaseRule *rule : chain)
        rule->description();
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
        // The block closes the file at its end, so the bytes are flushed before the read below
        // opens it.
        QFile in(scratch("in.cfg"));
        if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        in.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const HConfigRead first = HConfigFile::read(scratch("in.cfg"));
    if (first.ok) {
        runOverNames(first.chain.rules());
        // The first save is the reference, not the input, which may be accepted in a form the
        // writer would not produce.
        const QByteArray once = saveAndRead(first, scratch("once.cfg"));
        const HConfigRead second = HConfigFile::read(scratch("once.cfg"));
        if (!second.ok) {
            std::fprintf(stderr, "saved file does not load:\n%s\n", once.constData());
            std::abort();
        }
        const QByteArray twice = saveAndRead(second, scratch("twice.cfg"));
        if (once != twice) {
            std::fprintf(stderr, "saved twice differs:\n%s\n---\n%s\n", once.constData(),
                         twice.constData());
            std::abort();
        }
    }
    return 0;
}
