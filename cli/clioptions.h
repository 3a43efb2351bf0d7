#ifndef ZELVANE_CLI_CLIOPTIONS_H
#define ZELVANE_CLI_CLIOPTIONS_H

#include <QString>
#include <QStringList>

// What zelvane-cli was asked to do: its command line, read.
struct CliOptions
{
    enum class Command
    {
        Help,     // --help: the text is in help
        Presets,  // --presets
        Journals, // --journals
        Undo,     // --undo [JOURNAL]
        Run       // search, then preview or --execute
    };
    Command command = Command::Run;
    QString help;
    QStringList paths; // the arguments after the options
    bool hasConfig = false;
    QString config;
    bool hasPreset = false;
    QString preset;
    bool hasTarget = false;
    QString target;
    bool hasDepth = false;
    QString depth;
    bool hasFilter = false;
    QString filter;
    bool execute = false;
    bool json = false;
    bool progress = false;
    bool force = false;

    // --target as HSearchSettings::renameTarget and --depth (-1 where not
    // given); the usage error where one is no such value. Checked by the run
    // itself, after its word on an execution that did not finish.
    QString searchLimits(int *target, int *depth) const;
};

// Reads the program's arguments (the program first) into options; the usage
// error, empty when they make sense together. --version prints the version
// and ends the process, as QCommandLineParser does.
QString parseCliOptions(const QStringList &arguments, CliOptions *options);

#endif
