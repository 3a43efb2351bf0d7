#ifndef ZELVANE_ENGINE_HPRESETS_H
#define ZELVANE_ENGINE_HPRESETS_H

#include <QList>
#include <QString>
#include <QStringList>

#include "engine/chain/hchain.h"
#include "engine/run/hdone.h"

class HBaseRule;

// A rule chain read from a file, or why not.
struct HChainRead
{
    HChain chain;
    QString why; // empty once read

    bool ok() const { return why.isEmpty(); }
    explicit operator bool() const { return ok(); }
};

// Named rule chains (规则集), one file each in the settings folder's presets/,
// in the format of the configuration file: a preset can be mailed, imported
// and read by any version that reads a quorlin.cfg. The window and zelvane-cli
// share them. Every call that fails says why, in the words both front ends
// show, and changes nothing.
namespace HPresets {

// $XDG_CONFIG_HOME/zelvane/presets; it may not exist yet.
QString dir();

// The name as its file spells it: a character no file name can hold, or that
// some systems refuse ('/', '\', ':', '*', '?', '"', '<', '>', '|'), becomes
// its full-width twin, which reads the same; control characters go, and a
// leading '.' (a hidden file) becomes '．'. Surrounding spaces are trimmed.
QString storedName(const QString &name);
// The preset's file, whether it exists or not.
QString fileOf(const QString &name);
// Why a name cannot be used (empty, too long for a file name); empty when it can.
QString nameProblem(const QString &name);

// The saved presets as their files name them, in natural order; a file whose
// name no preset name is stored as (renamed by hand) is left out.
QStringList names();
bool exists(const QString &name);

// Reads a configuration file's rule chain (its search settings are ignored).
// Refuses a file that does not parse or holds a rule this build does not
// know: it would lose that rule silently.
HChainRead readFile(const QString &path);
// Writes rules as a configuration file without search settings, replacing
// path only once the new file is complete.
HDone writeFile(const QString &path, const QList<HBaseRule *> &rules);

HChainRead load(const QString &name);
// Saves under name, replacing a preset of that name (the caller asks first).
HDone save(const QString &name, const QList<HBaseRule *> &rules);
// Renames; with replace false a preset already holding the new name is kept
// and the call fails.
HDone rename(const QString &from, const QString &to, bool replace);
HDone remove(const QString &name);
// A configuration file (a mailed preset, a quorlin.cfg) saved as preset name.
HDone importFile(const QString &path, const QString &name);

} // namespace HPresets

#endif
