#ifndef ZELVANE_CLI_CLIRENAME_H
#define ZELVANE_CLI_CLIRENAME_H

class CliProgress;
struct CliOptions;

// zelvane-cli's run: the rules of the configuration file or preset over a
// directory searched or the entries given, previewed or executed, and the
// report on stdout. Returns the exit status.
int runRename(const CliOptions &options, CliProgress &progress);

#endif
