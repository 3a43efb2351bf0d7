/*
 * Loads each input as a journal, checks what the loader accepted and then lets HUndo work on real
 * files. Every input starts with a rebuilt top directory and a listing of the directory beside it.
 * A refused journal must give a reason and hold no steps. An accepted one must pass the checks on
 * its top, its steps and its counts before the undo runs, because the undo acts on the paths it
 * names.
 */
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"

#include "nativetree.h"

// The journal reader on arbitrary bytes must neither crash nor hang, and
// whatever it accepts must stay inside its top directory. "@TOP@" in the input
// stands for a scratch top directory beside another one that no journal may
// touch; an accepted journal is undone there, and the other must be untouched.

namespace {

QTemporaryDir *g_dir = nullptr;

void check(bool ok, const char *what)
{
    // Unlike assert(), this also stops a build with NDEBUG, and the abort makes libFuzzer report
    // the input.
    if (!ok) {
        std::fprintf(stderr, "fuzz_journal: %s\n", what);
        std::abort();
    }
}

// The components of an absolute path, doubled separators dropped.
QList<QByteArray> parts(const QByteArray &path)
{
    // Splitting lets paths be compared by whole components: "/t//top/" gives "t" and "top".
    QList<QByteArray> result;
    for (const QByteArray &part : path.split('/')) {
        if (!part.isEmpty())
            result.append(part);
    }
    return result;
}

bool isName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

QList<QByteArray> listing(const QString &dir)
{
    QList<QByteArray> result;
    // nativeTree sorts by path, so two listings can be compared with ==.
    for (const NativeEntry &entry : nativeTree(QFile::encodeName(dir)))
        result << entry.path;
    return result;
}

void makeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = new QTemporaryDir;
    // Set before any input runs, so state kept under this variable lands in the scratch directory.
    qputenv("XDG_STATE_HOME", QFile::encodeName(g_dir->filePath(QStringLiteral("state"))));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString top = g_dir->filePath(QStringLiteral("top"));
    const QString outside = g_dir->filePath(QStringLiteral("outside"));
    // An earlier undo may have renamed entries here, so the tree is made anew for each input.
    QDir(top).removeRecursively();
    QDir().mkpath(top + QStringLiteral("/sub"));
    QDir().mkpath(outside);
    makeFile(top + QStringLiteral("/a"), "a");
    makeFile(top + QStringLiteral("/b"), "b");
    makeFile(top + QStringLiteral("/sub/c"), "c");
    makeFile(outside + QStringLiteral("/x"), "x");
    const QList<QByteArray> outsideBefore = listing(outside);

    QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    // The scratch path differs from run to run, so a stored input can only name it through the
    // mark. "@TOP@/sub" becomes the real path of the sub directory.
    text.replace("@TOP@", QFile::encodeName(top));
    const QString path = g_dir->filePath(QStringLiteral("fuzzed.journal"));
    // Opening for writing truncates, so nothing of a longer earlier input is left behind.
    makeFile(path, text);

    HJournal journal;
    QString error;
    if (!journal.load(path, &error)) {
        check(!error.isEmpty(), "refused without a reason");
        check(journal.steps().empty(), "refused but kept steps");
        return 0;
    }
    const QList<QByteArray> topParts = parts(journal.top());
    // Killed before its top was written: a journal of nothing.
    check(journal.top().isEmpty() ? journal.steps().empty() && !journal.begun()
                                  : journal.top().startsWith('/'),
          "relative top accepted");
    check(!topParts.contains(".") && !topParts.contains(".."), "top climbing out accepted");
    for (const HJournalStep &step : journal.steps()) {
        const QList<QByteArray> dir = parts(step.dir);
        check(step.dir.startsWith('/'), "relative directory accepted");
        // Components are compared, not characters: below "/t/top" the directory "/t/top/sub"
        // passes, while "/t/top2" fails although the text begins alike. A directory with fewer
        // components than the top fails too.
        check(dir.mid(0, topParts.size()) == topParts, "directory outside the top accepted");
        check(!dir.contains("..") && !dir.contains("."), "directory climbing out accepted");
        check(isName(step.from) && isName(step.to), "a name that is no name accepted");
        // The temporary name may be missing, unlike the other two.
        check(step.temp.isEmpty() || isName(step.temp),
              "a temporary name that is no name accepted");
        check(step.from != step.to, "a step that renames nothing accepted");
    }
    check(journal.doneCount() <= qsizetype(journal.steps().size()), "more done than steps");
    check(!journal.complete() || journal.begun(), "complete before begun");

    if (journal.begun() && !journal.undone()) {
        // Renames change paths but not how many entries there are, so the count must hold even
        // where the undo fails for some steps.
        const qsizetype entries = listing(top).size();
        HUndo::Counts counts;
        HUndo::undo(journal, {}, &counts, &error);
        // Each step has to end up in exactly one of the two counts.
        check(counts.undone + counts.failed == int(journal.steps().size()), "a step unanswered");
        check(listing(top).size() == entries, "an entry lost or added by the undo");
        check(listing(outside) == outsideBefore, "an entry outside the top touched");
    }
    return 0;
}
