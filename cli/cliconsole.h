#ifndef ZELVANE_CLI_CLICONSOLE_H
#define ZELVANE_CLI_CLICONSOLE_H

#include <QDateTime>
#include <QString>

enum ExitCode
{
    ExitOk = 0,
    ExitRenameFailed = 1,
    ExitUsage = 2,
    ExitSomeStayed = 1,    // --undo: some entries could not go back
    ExitNothingToUndo = 2, // --undo: no journal, or one that cannot be read
    ExitStopped = 130      // stopped by SIGINT or SIGTERM, as a shell reports an interrupt
};

// What zelvane-cli says on its streams, each a line.
// An error on stderr, names escaped; returns ExitUsage.
int fail(const QString &message);
// A line of its own on stderr, after the program's name.
void warn(const QString &line);
// A line on stdout, names escaped.
void say(const QString &line);
QString localTime(const QDateTime &time);
bool stderrIsTerminal();

#endif
