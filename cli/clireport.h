#ifndef ZELVANE_CLI_CLIREPORT_H
#define ZELVANE_CLI_CLIREPORT_H

#include <QString>

class CliRunner;
class QIODevice;

// What zelvane-cli counts over the visible entries of a run.
struct CliCounts
{
    int found = 0;
    int shown = 0;
    int changed = 0;
    int renamed = 0;
    int unchanged = 0;
    int failed = 0;
    int conflict = 0; // refused before anything was touched
    int invalid = 0;
    int cancelled = 0; // not tried: the execution was stopped
    int unreadable = 0;  // directories the search could not read
    bool written = true; // the whole report reached its device

    bool operator==(const CliCounts &o) const
    {
        return found == o.found && shown == o.shown && changed == o.changed &&
               renamed == o.renamed && unchanged == o.unchanged && failed == o.failed &&
               conflict == o.conflict && invalid == o.invalid && cancelled == o.cancelled &&
               unreadable == o.unreadable && written == o.written;
    }
};

enum class CliFormat
{
    // A tab-separated line per visible entry (old and new path; after an execution
    // the status word first; a refused or failed row adds its status and reason),
    // then a summary line. Control characters and the backslash in a field are
    // written as C escapes (\t, \n, \r, \\, \xNN, \uNNNN).
    Text,
    Json // one document: mode, top, entries, summary
};

// Writes the report of a previewed or executed run to out, in one pass over
// the entries, and returns what it counted.
CliCounts writeReport(const CliRunner &runner, const QString &top, bool executed, CliFormat format,
                      QIODevice *out);

// text as a field of the text report spells it (a path on stderr too).
QString escapedText(QStringView text);

// The summary line of the text report.
QString summaryLine(const CliCounts &counts, bool executed);

#endif
