#include <QCoreApplication>

#include <cstdio>

#include "cli/cliconsole.h"
#include "cli/clijournals.h"
#include "cli/clioptions.h"
#include "cli/cliprogress.h"
#include "cli/clirename.h"
#include "cli/clitranslator.h"
#include "engine/chain/hpresets.h"
#include "engine/system/hprocess.h"
#include "zelvaneversion.h"

int main(int argc, char *argv[])
{
    prepareProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVANE_VERSION));
    CliTranslator chinese;
    QCoreApplication::installTranslator(&chinese);

    CliOptions options;
    const QString usage = parseCliOptions(QCoreApplication::arguments(), &options);
    if (!usage.isEmpty())
        return fail(usage);
    if (options.command == CliOptions::Command::Help) {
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
    CliProgress progress(stderrIsTerminal());
    if (options.progress || stderrIsTerminal())
        processTask().setReporter([&progress](const HTask &task) { progress.report(task); });
    switch (options.command) {
    case CliOptions::Command::Journals:
        return listJournals();
    case CliOptions::Command::Undo: {
        stopOnSignals();
        const int status =
            undoJournal(options.paths.isEmpty() ? QString() : options.paths.first(), options.force);
        progress.clear();
        return status;
    }
    default:
        return runRename(options, progress);
    }
}
