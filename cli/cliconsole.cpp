/*
 * Prints what the command line has to say, a line per call, in the locale's encoding: errors and
 * warnings to stderr after the program's name, results to stdout.
 */
#include "cli/cliconsole.h"

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "engine/system/hfilesystem.h"

int fail(const QString &message)
{
    std::fprintf(stderr, "zelvane-cli: %s\n",
                 HFileSystem::escapedName(message).toLocal8Bit().constData());
    return ExitUsage;
}

void warn(const QString &line)
{
    std::fprintf(stderr, "zelvane-cli: %s\n", line.toLocal8Bit().constData());
}

void say(const QString &line)
{
    std::fprintf(stdout, "%s\n", HFileSystem::escapedName(line).toLocal8Bit().constData());
}

QString localTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Without isatty to ask, stderr counts as redirected.
bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}
