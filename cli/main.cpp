/*
 * Turns the command line into one command, runs it and returns its exit status. Usage errors, help
 * and the preset list are settled first and return early. Journals, undo and rename run with
 * processTask() as the current task, whose reporter passes figures to the progress display.
 */
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

#include "cli/cliconsole.h"
#include "cli/clijournals.h"
#include "cli/clioptions.h"
#include "cli/cliprogress.h"
#include "cli/clirename.h"
#include "cli/clitranslator.h"
#include "engine/chain/hpresets.h"
#include "engine/system/hfilesystem.h"
#include "engine/system/hprocess.h"
#include "zelvaneversion.h"

namespace {

// The arguments as the system gave them: a path's bytes need not be UTF-8,
// and each must reach the file system as it was given.
QStringList rawArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << HFileSystem::decodeName(argv[i], qsizetype(std::strlen(argv[i])));
    return arguments;
}

} // namespace

int main(int argc, char *argv[])
{
    prepareProcess();
    // Copied before the application object exists, because QCoreApplication takes argc by
    // reference and may remove arguments it handles itself.
    const QStringList arguments = rawArguments(argc, argv);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVANE_VERSION));
    CliTranslator chinese;
    // Installed before the options are parsed, so that texts looked up during parsing are already
    // translated.
    QCoreApplication::installTranslator(&chinese);

    CliOptions options;
    const QString usage = parseCliOptions(arguments, &options);
    if (!usage.isEmpty())
        return fail(usage);
    if (options.command == CliOptions::Command::Help) {
        // The temporary byte array lives until the end of the full expression, so the pointer
        // stays valid throughout fputs().
        std::fputs(options.help.toLocal8Bit().constData(), stdout);
        return ExitOk;
    }
    if (options.command == CliOptions::Command::Presets) {
        const QStringList names = HPresets::names();
        for (const QString &name : names)
            say(name);
        return ExitOk;
    }
    // Figures for the progress line come from the engine's loops (HTask).
    HTask::Scope running(processTask());
    // The reporter captures this object by reference, so it must outlive the work that reports to
    // it.
    CliProgress progress(stderrIsTerminal());
    // options.progress turns the reports on even where stderr is redirected to a file or pipe.
    if (options.progress || stderrIsTerminal())
        processTask().setReporter([&progress](const HTask &task) { progress.report(task); });
    switch (options.command) {
    case CliOptions::Command::Journals:
        return listJournals();
    case CliOptions::Command::Undo: {
        stopOnSignals();
        const int status =
            undoJournal(options.paths.isEmpty() ? QString() : options.paths.first(), options.force);
        // The status is kept in a variable so that the progress display can be cleared between the
        // undo and the return.
        progress.clear();
        return status;
    }
    default:
        return runRename(options, progress);
    }
}
