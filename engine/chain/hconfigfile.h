#ifndef ZELVANE_ENGINE_HCONFIGFILE_H
#define ZELVANE_ENGINE_HCONFIGFILE_H

#include <QList>
#include <QString>

#include "engine/chain/hchain.h"
#include "engine/record/hsearchsettings.h"

class HBaseRule;

// What reading a configuration file (quorlin.cfg, a preset) gave.
struct HConfigRead
{
    // False where the file could not be read or is no configuration; the
    // settings are then the ones the read started from and the chain is empty.
    bool ok = false;
    HSearchSettings settings;
    HChain chain;
    // Rule elements left out: no type, or one this build does not know.
    int dropped = 0;
    // Why the file could not be read at all (no regular file, larger than
    // HFileSystem::kSmallFileBytes, more than memory holds); empty for a file
    // that was read, parsed or not.
    QString unreadable;
};

// The configuration file: the search settings and the rule chain, as XML.
namespace HConfigFile {

// The settings start from `settings`: an element the file lacks keeps its value there.
HConfigRead read(const QString &fileName, const HSearchSettings &settings = HSearchSettings());
// Replaces the file only once the new one is complete; false where it could
// not be written (the old one stays).
bool write(const QString &fileName, const HSearchSettings &settings,
           const QList<HBaseRule *> &rules);

} // namespace HConfigFile

#endif
