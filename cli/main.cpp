#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

#include "cli/clireport.h"
#include "cli/clirunner.h"
#include "cli/clitranslator.h"
#include "engine/chain/hpresets.h"
#include "engine/chain/hsettingsplace.h"
#include "engine/journal/hjournal.h"
#include "engine/journal/hundo.h"
#include "engine/record/hrelativepath.h"
#include "engine/run/hrun.h"
#include "engine/run/htask.h"
#include "engine/system/hfilesystem.h"
#include "engine/system/hprocess.h"
#include "zelvaneversion.h"

namespace {

enum ExitCode
{
    ExitOk = 0,
    ExitRenameFailed = 1,
    ExitUsage = 2,
    ExitSomeStayed = 1,    // --undo: some entries could not go back
    ExitNothingToUndo = 2, // --undo: no journal, or one that cannot be read
    ExitStopped = 130      // stopped by SIGINT or SIGTERM, as a shell reports an interrupt
};

// Shown after the options: examples to start from, and what scripts can test for.
const char kHelpTail[] =
    "\n"
    "示例：\n"
    "  zelvane-cli ~/照片\n"
    "      预览 ./quorlin.cfg 中的规则链在 ~/照片 下会做的改名。\n"
    "  zelvane-cli --config ~/规则/照片.cfg --depth 1 --execute ~/照片\n"
    "      用另一个配置文件，只对第一层的条目真正改名。\n"
    "  zelvane-cli --execute --json ~/照片 > 结果.json\n"
    "      真正改名，把结果写成 JSON 文档。\n"
    "  zelvane-cli --preset 照片 ~/照片/a.jpg ~/照片/b/c.jpg\n"
    "      用规则集“照片”预览这两个文件的改名（只改名它们）。\n"
    "\n"
    "退出状态：\n"
    "  0  一切正常\n"
    "  1  有条目改名失败或被拒绝，或给出的路径有的找不到\n"
    "  2  用法错误或配置错误，或目录正被另一次改名或撤销处理（不改动任何文件）；"
    "结果无法写出\n"
    "  130  被 SIGINT 或 SIGTERM 停止（已完成的改名可以用 --undo 撤销）\n";

int fail(const QString &message)
{
    std::fprintf(stderr, "zelvane-cli: %s\n",
                 HFileSystem::escapedName(message).toLocal8Bit().constData());
    return ExitUsage;
}

bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

// The progress line of a step that lasts, on stderr: on a terminal one line
// rewritten in place, elsewhere (--progress into a file) a line a second.
class Progress
{
public:
    explicit Progress(bool terminal) : m_terminal(terminal) {}
    ~Progress() { clear(); }

    void report(const HTask &task)
    {
        if (task.step() != m_step) {
            m_step = task.step();
            m_stepClock.start();
        }
        if (m_stepClock.elapsed() < 300)
            return;
        if (!m_terminal) {
            if (m_lineClock.isValid() && m_lineClock.elapsed() < 1000)
                return;
            m_lineClock.start();
            std::fprintf(stderr, "%s\n", task.progressText().toLocal8Bit().constData());
            return;
        }
        std::fprintf(stderr, "\r\x1b[K%s", task.progressText().toLocal8Bit().constData());
        std::fflush(stderr);
        m_shown = true;
    }
    void clear()
    {
        if (m_shown)
            std::fputs("\r\x1b[K", stderr);
        m_shown = false;
    }

private:
    bool m_terminal;
    bool m_shown = false;
    HTaskStep m_step = HTaskStep::Idle;
    QElapsedTimer m_stepClock;
    QElapsedTimer m_lineClock;
};

// The run of this process: SIGINT and SIGTERM stop it at its next safe point.
HTask g_task;

extern "C" void stopAtSafePoint(int)
{
    g_task.cancel();
}

// The first SIGINT or SIGTERM stops the step as a cancel in the window would;
// the handler is then reset, so a second one kills as before (the journal
// still takes an execution back).
void stopOnSignals()
{
#ifdef Q_OS_UNIX
    struct sigaction action = {};
    action.sa_handler = stopAtSafePoint;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

int nothingToUndo(const QString &message)
{
    fail(message);
    return ExitNothingToUndo;
}

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", HFileSystem::escapedName(line).toLocal8Bit().constData());
}

QString localTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// One line per journal, oldest first: time, state, renames, top directory, file.
int listJournals()
{
    QStringList paths;
    QString error;
    if (!HJournal::list(&paths, &error))
        return fail(error);
    if (paths.isEmpty())
        say(QStringLiteral("没有改名日志（%1）").arg(HJournal::directory()));
    for (const QString &path : std::as_const(paths)) {
        HJournal journal;
        const QString name = QFileInfo(path).fileName();
        if (!journal.load(path, &error)) {
            say(QStringLiteral("%1\t无法读取：%2").arg(name, error));
            continue;
        }
        // An execution that died: how far it got, as the disk says.
        const QString moved =
            journal.state() == HJournal::State::Incomplete
                ? QStringLiteral("（已改名 %1 项）").arg(HUndo::movedCount(journal))
                : QString();
        say(QStringLiteral("%1\t%2\t%3 项%4\t%5\t%6")
                .arg(localTime(journal.time()), HJournal::stateText(journal.state()))
                .arg(journal.steps().size())
                .arg(moved, HFileSystem::decodeName(journal.top()), name));
    }
    return ExitOk;
}

// Why a journal from elsewhere (given by a path outside the journal
// directory) is not undone without --force: its top is the root, or a
// directory this user does not own. A forged one could name any file the user
// may write, anywhere. Empty when it may be undone.
QString foreignTop(const HJournal &journal)
{
    const QString journalDir = QFileInfo(HJournal::directory()).canonicalFilePath();
    if (!journalDir.isEmpty() && QFileInfo(journal.path()).canonicalPath() == journalDir)
        return QString();
    const QString top = QFile::decodeName(journal.top());
    if (journal.top() == "/")
        return QStringLiteral("日志 %1 的改名目录是根目录 /，撤销它可能改动系统中的任何条目")
            .arg(journal.path());
    const QFileInfo info(top);
#ifdef Q_OS_UNIX
    const bool owned = info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid();
#else
    const bool owned = info.isDir() && !info.isSymLink();
#endif
    if (!owned)
        return QStringLiteral("日志 %1 的改名目录 %2 不是你自己的目录").arg(journal.path(), top);
    return QString();
}

// The latest journal, or the one named (a path, or a file name in the journal directory).
int undo(const QString &named, bool force)
{
    QString path = named;
    QString error;
    if (path.isEmpty()) {
        QStringList paths;
        if (!HJournal::list(&paths, &error))
            return nothingToUndo(error);
        if (paths.isEmpty())
            return nothingToUndo(
                QStringLiteral("没有可撤销的改名（%1 中没有日志）").arg(HJournal::directory()));
        path = paths.last();
    } else if (!QFileInfo::exists(path) && !path.contains(QLatin1Char('/'))) {
        path = HJournal::directory() + QLatin1Char('/') + path;
    }
    HJournal journal;
    if (!journal.load(path, &error))
        return nothingToUndo(error);
    if (journal.undone())
        return nothingToUndo(QStringLiteral("这次改名已经撤销过：%1").arg(path));
    if (!journal.begun())
        return nothingToUndo(QStringLiteral("这次改名没有开始，没有需要撤销的改名：%1").arg(path));
    const QString foreign = force ? QString() : foreignTop(journal);
    if (!foreign.isEmpty())
        return nothingToUndo(
            QStringLiteral("%1；确认这个日志可信时，加 --force 撤销").arg(foreign));

    const QString top = HFileSystem::decodeName(journal.top());
    HUndo::Counts counts;
    QStringList stayed;
    const bool held = HUndo::undo(
        journal,
        [&](qsizetype s, HOutcome outcome, const QString &why) {
            if (outcome == HOutcome::Undone || outcome == HOutcome::Unchanged ||
                outcome == HOutcome::Cancelled)
                return;
            const HJournalStep &step = journal.steps()[size_t(s)];
            const QString full = HFileSystem::decodeName(step.dir + '/' + step.to);
            const QString rest = HRelativePath::below(top, full);
            const QString where = rest.isNull() ? full : rest;
            stayed << QStringLiteral("%1：%2：%3").arg(statusText(outcome), where, why);
        },
        &counts, &error);
    if (!held)
        return nothingToUndo(error);
    for (const QString &line : std::as_const(stayed))
        say(line);
    say(QStringLiteral("撤销 %1 中 %2 的改名：%3 %4 项，%5 %6 项%7")
            .arg(top, localTime(journal.time()), statusText(HOutcome::Undone))
            .arg(counts.undone)
            .arg(statusText(HOutcome::UndoFailed))
            .arg(counts.failed)
            .arg(counts.cancelled > 0 ? QStringLiteral("，%1 %2 项")
                                            .arg(statusText(HOutcome::Cancelled))
                                            .arg(counts.cancelled)
                                      : QString()));
    if (!error.isEmpty())
        fail(error);
    if (counts.cancelled > 0) {
        fail(QStringLiteral("撤销已停止，其余的改名可以再用 --undo %1 撤销")
                 .arg(QFileInfo(path).fileName()));
        return ExitStopped;
    }
    return counts.failed > 0 ? ExitSomeStayed : ExitOk;
}

// An execution that died half-way is worth one line, every time until it is
// undone or kept.
void warnUnfinished()
{
    const QStringList unfinished = HJournal::unfinished();
    if (unfinished.isEmpty())
        return;
    HJournal journal;
    QString error;
    if (!journal.load(unfinished.last(), &error))
        return;
    std::fprintf(stderr, "zelvane-cli: %s\n",
                 QStringLiteral("%1 在 %2 中的改名没有完成，可以用 --undo %3 撤销")
                     .arg(localTime(journal.time()), HFileSystem::decodeName(journal.top()),
                          QFileInfo(unfinished.last()).fileName())
                     .toLocal8Bit()
                     .constData());
}

} // namespace

int main(int argc, char *argv[])
{
    prepareProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVANE_VERSION));
    CliTranslator chinese;
    QCoreApplication::installTranslator(&chinese);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("用保存的规则链对目录中的文件批量改名；不加 --execute 时只预览。"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOpt(
        QStringLiteral("config"),
        QStringLiteral(
            "规则链和查找设置所在的配置文件（默认：当前目录有 quorlin.cfg 时用它，"
            "否则用 ~/.config/zelvane/quorlin.cfg，即 $XDG_CONFIG_HOME/zelvane/quorlin.cfg）。"),
        QStringLiteral("FILE"));
    const QCommandLineOption targetOpt(QStringLiteral("target"),
                                       QStringLiteral("改名对象：files、dirs 或 both。"),
                                       QStringLiteral("files|dirs|both"));
    const QCommandLineOption depthOpt(QStringLiteral("depth"),
                                      QStringLiteral("最多查找 N 层目录；0 表示不限。"),
                                      QStringLiteral("N"));
    const QCommandLineOption filterOpt(QStringLiteral("filter"),
                                       QStringLiteral("只改名文件名或子目录含有 TEXT 的条目。"),
                                       QStringLiteral("TEXT"));
    const QCommandLineOption executeOpt(QStringLiteral("execute"),
                                        QStringLiteral("真正改名（否则只预览）。"));
    const QCommandLineOption jsonOpt(QStringLiteral("json"),
                                     QStringLiteral("以一个 JSON 文档输出，供脚本使用。"));
    const QCommandLineOption undoOpt(
        QStringLiteral("undo"),
        QStringLiteral("撤销最近一次改名（或给出的日志 JOURNAL 中的改名），恢复原来的名字。"));
    const QCommandLineOption progressOpt(
        QStringLiteral("progress"),
        QStringLiteral("在标准错误上显示进度（标准错误是终端时总会显示）。"));
    const QCommandLineOption forceOpt(
        QStringLiteral("force"),
        QStringLiteral("与 --undo 同用：撤销给出的日志，即使它的改名目录是根目录 / "
                       "或不是你自己的目录。"));
    const QCommandLineOption journalsOpt(
        QStringLiteral("journals"), QStringLiteral("列出改名日志：时间、状态、改名项数、目录。"));
    const QCommandLineOption presetOpt(
        QStringLiteral("preset"),
        QStringLiteral("用保存的规则集 NAME 的规则链，代替配置文件（查找设置取默认值）。"),
        QStringLiteral("NAME"));
    const QCommandLineOption presetsOpt(QStringLiteral("presets"),
                                        QStringLiteral("列出保存的规则集，每行一个名称。"));
    parser.addOptions({configOpt, presetOpt, targetOpt, depthOpt, filterOpt, executeOpt, jsonOpt,
                       progressOpt, undoOpt, forceOpt, journalsOpt, presetsOpt});
    parser.addPositionalArgument(
        QStringLiteral("PATH"),
        QStringLiteral("要查找的目录（默认为配置文件中的目录）；给出文件或多个路径时，"
                       "只改名这些条目本身；与 --undo 一起时为要撤销的日志。"),
        QStringLiteral("[DIR|PATH...|JOURNAL]"));

    if (!parser.parse(QCoreApplication::arguments()))
        return fail(QStringLiteral("用法错误：%1（见 --help）").arg(parser.errorText()));
    // Qt adds --help-all beside --help; a core application has no Qt options to add.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs((parser.helpText() + QString::fromUtf8(kHelpTail)).toLocal8Bit().constData(),
                   stdout);
        return ExitOk;
    }
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(presetsOpt)) {
        if (QCoreApplication::arguments().size() != 2)
            return fail(QStringLiteral("用法错误：--presets 不能与其他选项或参数同用"));
        const QStringList names = HPresets::names();
        for (const QString &name : names)
            say(name);
        return ExitOk;
    }
    if (parser.isSet(presetOpt) && parser.isSet(configOpt))
        return fail(QStringLiteral("用法错误：--preset 和 --config 只能选一个"));
    // Figures for the progress line come from the engine's loops (HTask).
    HTask::Scope running(g_task);
    Progress progress(stderrIsTerminal());
    if (parser.isSet(progressOpt) || stderrIsTerminal())
        g_task.setReporter([&progress](const HTask &task) { progress.report(task); });
    if (parser.isSet(undoOpt) || parser.isSet(journalsOpt)) {
        if (positional.size() > 1)
            return fail(QStringLiteral("用法错误：只能给出一个日志（见 --help）"));
        for (const QCommandLineOption *other :
             {&configOpt, &presetOpt, &targetOpt, &depthOpt, &filterOpt, &executeOpt, &jsonOpt}) {
            if (parser.isSet(*other))
                return fail(QStringLiteral("用法错误：--undo 和 --journals 不能与 --%1 同用")
                                .arg(other->names().first()));
        }
        if (parser.isSet(undoOpt) && parser.isSet(journalsOpt))
            return fail(QStringLiteral("用法错误：--undo 和 --journals 只能选一个"));
        if (parser.isSet(forceOpt) && !parser.isSet(undoOpt))
            return fail(QStringLiteral("用法错误：--force 只能与 --undo 同用"));
        if (parser.isSet(journalsOpt)) {
            if (!positional.isEmpty())
                return fail(QStringLiteral("用法错误：--journals 不接受参数"));
            return listJournals();
        }
        stopOnSignals();
        const int status =
            undo(positional.isEmpty() ? QString() : positional.first(), parser.isSet(forceOpt));
        progress.clear();
        return status;
    }
    if (parser.isSet(forceOpt))
        return fail(QStringLiteral("用法错误：--force 只能与 --undo 同用"));
    warnUnfinished();

    // Every usage error is reported before any file is read.
    int target = -1;
    if (parser.isSet(targetOpt)) {
        const QStringList targets = {QStringLiteral("files"), QStringLiteral("dirs"),
                                     QStringLiteral("both")};
        target = int(targets.indexOf(parser.value(targetOpt)));
        if (target < 0)
            return fail(QStringLiteral("用法错误：--target 只能是 files、dirs 或 both"));
    }
    int depth = -1;
    if (parser.isSet(depthOpt)) {
        bool ok = false;
        depth = parser.value(depthOpt).toInt(&ok, 10);
        if (!ok || depth < 0)
            return fail(QStringLiteral("用法错误：--depth 需要一个不小于 0 的整数"));
    }

    CliRunner runner;
    HRenamePath &settings = runner.manager().renamePath;
    QString error;
    if (parser.isSet(presetOpt)) {
        const QString name = parser.value(presetOpt);
        if (!HPresets::exists(name))
            return fail(QStringLiteral("没有名为“%1”的规则集（见 --presets）").arg(name));
        if (runner.loadPreset(name, &error) != 0)
            return fail(QStringLiteral("规则集“%1”无法使用：%2").arg(name, error));
    } else {
        const QString config =
            parser.isSet(configOpt) ? parser.value(configOpt) : HSettingsPlace::configFile();
        if (runner.loadConfig(config, &error) != 0)
            return fail(error);
    }
    // A rule that cannot work would change nothing without a word: the user
    // asked for something else.
    const QString invalid = runner.invalidSetting();
    if (!invalid.isEmpty())
        return fail(invalid);
    // Not an error: the rest of the chain runs, and the preview shows what stays.
    for (const QString &line : runner.missingData())
        std::fprintf(stderr, "zelvane-cli: %s\n", line.toLocal8Bit().constData());
    // One directory is searched as always; files, or several paths, are
    // renamed themselves (a file manager's selection).
    const bool selection =
        positional.size() > 1 || (positional.size() == 1 && QFileInfo::exists(positional.first()) &&
                                  !QFileInfo(positional.first()).isDir());
    if (positional.size() == 1 && !selection)
        settings.topPath = positional.first();
    if (target >= 0)
        settings.renameTarget = target;
    if (depth >= 0) {
        settings.limitDepth = depth > 0;
        settings.pathDepth = depth;
    }
    if (parser.isSet(filterOpt))
        settings.filterText = parser.value(filterOpt);

    QStringList leftOut;
    if (selection) {
        runner.select(positional, &leftOut);
        for (const QString &line : std::as_const(leftOut))
            std::fprintf(stderr, "zelvane-cli: %s\n", line.toLocal8Bit().constData());
        if (runner.count() == 0)
            return fail(QStringLiteral("给出的路径中没有可改名的条目"));
    } else {
        if (settings.topPath.isEmpty())
            return fail(QStringLiteral("没有指定目录，配置文件中也没有"));
        // No backslash rewriting here: on Unix it is a legal character of a name.
        const QString problem = HRun::topProblem(QDir::fromNativeSeparators(settings.topPath));
        if (!problem.isEmpty())
            return fail(problem);
        settings.topPath = QDir::cleanPath(
            QFileInfo(QDir::fromNativeSeparators(settings.topPath)).absoluteFilePath());
    }

    const bool execute = parser.isSet(executeOpt);
    const bool json = parser.isSet(jsonOpt);
    if (execute)
        stopOnSignals();
    if (!selection) {
        runner.search();
        // Entries below these are missing from the report.
        for (const QString &line : runner.unreadable())
            std::fprintf(stderr, "zelvane-cli: %s\n", line.toLocal8Bit().constData());
    }
    // A search cut short lists some entries only: nothing is renamed.
    if (g_task.isCancelled()) {
        progress.clear();
        fail(QStringLiteral("已停止，没有改名"));
        return ExitStopped;
    }
    if (execute)
        runner.execute();
    else
        runner.preview();
    progress.clear();
    // Another run holds the tree: nothing was tried, as with a usage error.
    if (execute && !runner.executed().busy.isEmpty())
        return fail(runner.executed().busy);

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("无法写出结果"));
    const CliCounts counts = writeReport(runner, settings.topPath, execute,
                                         json ? CliFormat::Json : CliFormat::Text, &out);
    // A script that reads the report must not take a cut one for the whole.
    // stdout is a stdio stream: its buffer meets the device only when flushed.
    const bool flushed = out.flush() && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!counts.written || !flushed)
        return fail(QStringLiteral("无法写出结果：%1").arg(out.errorString()));
    // The journal stopped taking marks: the renames so far stay undoable.
    const QString journalError = runner.executed().journalError;
    if (execute && !journalError.isEmpty() && !runner.executed().journal.isEmpty()) {
        fail(QStringLiteral("%1；已完成的改名可以用 --undo %2 撤销")
                 .arg(journalError, QFileInfo(runner.executed().journal).fileName()));
        return ExitRenameFailed;
    }
    if (counts.cancelled > 0 || (execute && g_task.isCancelled())) {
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
        std::fprintf(stderr, "zelvane-cli: %s\n",
                     said.join(QStringLiteral("，")).toLocal8Bit().constData());
        return ExitRenameFailed;
    }
    // A path that was given and is not there is a name the user did not get.
    return leftOut.isEmpty() ? ExitOk : ExitRenameFailed;
}
