#include "cli/clirename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include <sys/stat.h>

#include "cli/cliconsole.h"
#include "cli/clijournals.h"
#include "cli/clioptions.h"
#include "cli/cliprogress.h"
#include "cli/clireport.h"
#include "cli/clirunner.h"
#include "engine/chain/hpresets.h"
#include "engine/chain/hsettingsplace.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"

namespace {

// The rule chain of the preset or configuration file; the error where it cannot be used.
QString loadRules(CliRunner &runner, const CliOptions &options)
{
    if (options.hasPreset) {
        const QString &name = options.preset;
        if (!HPresets::exists(name))
            return QStringLiteral("没有名为“%1”的规则集（见 --presets）").arg(name);
        const QString error = runner.loadPreset(name);
        if (!error.isEmpty())
            return QStringLiteral("规则集“%1”无法使用：%2").arg(name, error);
    } else {
        const QString config = options.hasConfig ? options.config : HSettingsPlace::configFile();
        const QString error = runner.loadConfig(config);
        if (!error.isEmpty())
            return error;
    }
    // A rule that cannot work would change nothing without a word: the user
    // asked for something else.
    const QString invalid = runner.invalidSetting();
    if (!invalid.isEmpty())
        return invalid;
    // Not an error: the rest of the chain runs, and the preview shows what stays.
    for (const QString &line : runner.missingData())
        warn(line);
    return QString();
}

// One directory is searched as always; files, or several paths, are
// renamed themselves (a file manager's selection).
bool isSelection(const QStringList &paths)
{
    if (paths.size() != 1)
        return paths.size() > 1;
    const QString &path = paths.first();
    // Qt spells a path that is no UTF-8 otherwise: such a path is an entry
    // given, as long as it is there and no directory.
    if (HFileSystem::hasRawBytes(path)) {
        HEntryStamp stamp;
        return HFileSystem::stampOf(HFileSystem::encodeName(path), stamp) &&
               stamp.type != S_IFDIR;
    }
    return QFileInfo::exists(path) && !QFileInfo(path).isDir();
}

void applyOptions(HSearchSettings &settings, const CliOptions &options, bool selection, int target,
                  int depth)
{
    if (options.paths.size() == 1 && !selection)
        settings.topPath = options.paths.first();
    if (target >= 0)
        settings.renameTarget = target;
    if (depth >= 0) {
        settings.limitDepth = depth > 0;
        settings.pathDepth = depth;
    }
    if (options.hasFilter)
        settings.filterText = options.filter;
}

// The entries given, or the top directory to search, made ready; the error
// where there is nothing to rename.
QString prepareEntries(CliRunner &runner, const QStringList &paths, bool selection,
                       QStringList *leftOut)
{
    HSearchSettings &settings = runner.settings();
    if (selection) {
        runner.select(paths, leftOut);
        for (const QString &line : std::as_const(*leftOut))
            warn(escapedText(line));
        if (runner.count() == 0)
            return QStringLiteral("给出的路径中没有可改名的条目");
        return QString();
    }
    if (settings.topPath.isEmpty())
        return QStringLiteral("没有指定目录，配置文件中也没有");
    // No backslash rewriting here: on Unix it is a legal character of a name.
    const QString problem = HRun::topProblem(QDir::fromNativeSeparators(settings.topPath));
    if (!problem.isEmpty())
        return problem;
    settings.topPath =
        QDir::cleanPath(QFileInfo(QDir::fromNativeSeparators(settings.topPath)).absoluteFilePath());
    return QString();
}

// The exit status of a run whose report was written.
int statusAfter(const CliRunner &runner, const CliCounts &counts, bool execute, bool leftOut)
{
    // The journal stopped taking marks: the renames so far stay undoable.
    const QString journalError = runner.executed().journalError;
    if (execute && !journalError.isEmpty() && !runner.executed().journal.isEmpty()) {
        fail(QStringLiteral("%1；已完成的改名可以用 --undo %2 撤销")
                 .arg(journalError, QFileInfo(runner.executed().journal).fileName()));
        return ExitRenameFailed;
    }
    // A stop that came after the last row was tried cancelled nothing: the
    // outcomes say what happened.
    if (counts.cancelled > 0) {
        fail(QStringLiteral("已停止：%1 项%2，已完成的改名可以用 --undo 撤销")
                 .arg(counts.cancelled)
                 .arg(statusText(HOutcome::Cancelled)));
        return ExitStopped;
    }
    // A refused row is as much a name the user did not get as a failed one.
    const int refused = counts.conflict + counts.invalid;
    if (counts.failed > 0 || refused > 0) {
        QStringList said;
        if (counts.failed > 0)
            said << QStringLiteral("%1 项改名失败").arg(counts.failed);
        if (refused > 0)
            said << QStringLiteral("%1 项名称冲突或无效，未改名").arg(refused);
        warn(said.join(QStringLiteral("，")));
        return ExitRenameFailed;
    }
    // A path that was given and is not there is a name the user did not get.
    return leftOut ? ExitRenameFailed : ExitOk;
}

// The report on stdout, then the exit status.
int report(const CliRunner &runner, const QString &top, const CliOptions &options, bool leftOut)
{
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("无法写出结果"));
    const CliCounts counts = writeReport(runner, top, options.execute,
                                         options.json ? CliFormat::Json : CliFormat::Text, &out);
    // A script that reads the report must not take a cut one for the whole.
    // stdout is a stdio stream: its buffer meets the device only when flushed.
    const bool flushed = out.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!counts.written || !flushed)
        return fail(QStringLiteral("无法写出结果：%1").arg(out.errorString()));
    return statusAfter(runner, counts, options.execute, leftOut);
}

} // namespace

int runRename(const CliOptions &options, CliProgress &progress)
{
    warnUnfinished();
    // Every usage error is reported before any file is read.
    int target = -1;
    int depth = -1;
    const QString usage = options.searchLimits(&target, &depth);
    if (!usage.isEmpty())
        return fail(usage);

    CliRunner runner;
    const QString unusable = loadRules(runner, options);
    if (!unusable.isEmpty())
        return fail(unusable);
    const bool selection = isSelection(options.paths);
    applyOptions(runner.settings(), options, selection, target, depth);
    QStringList leftOut;
    const QString nothing = prepareEntries(runner, options.paths, selection, &leftOut);
    if (!nothing.isEmpty())
        return fail(nothing);

    if (options.execute)
        stopOnSignals();
    if (!selection) {
        runner.search();
        // Entries below these are missing from the report.
        for (const QString &line : runner.unreadable())
            warn(line);
    }
    // A search cut short lists some entries only: nothing is renamed.
    if (processTask().isCancelled()) {
        progress.clear();
        fail(QStringLiteral("已停止，没有改名"));
        return ExitStopped;
    }
    if (options.execute)
        runner.execute();
    else
        runner.preview();
    progress.clear();
    // Another run holds the tree: nothing was tried, as with a usage error.
    if (options.execute && !runner.executed().busy.isEmpty())
        return fail(runner.executed().busy);
    return report(runner, runner.settings().topPath, options, !leftOut.isEmpty());
}
