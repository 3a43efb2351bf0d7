#ifndef ZELVANE_ENGINE_HPRESETS_H
#define ZELVANE_ENGINE_HPRESETS_H

#include <QList>
#include <QString>
#include <QStringList>

class HBaseRule;

// Named rule chains (规则集), one file each in the settings folder's presets/,
// in the format of the configuration file: a preset can be mailed, imported
// and read by any version that reads a quorlin.cfg. The window and zelvane-cli
// share them. Every call that fails says why in error, in the words both
// front ends show, and changes nothing.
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

// Reads a configuration file's rule chain (its search settings are ignored);
// on success the caller owns the rules. Refuses a file that does not parse or
// holds a rule this build does not know: it would lose that rule silently.
int readFile(const QString &path, QList<HBaseRule *> *rules, QString *error);
// Writes rules as a configuration file without search settings, replacing
// path only once the new file is complete.
int writeFile(const QString &path, const QList<HBaseRule *> &rules, QString *error);

int load(const QString &name, QList<HBaseRule *> *rules, QString *error);
// Saves under name, replacing a preset of that name (the caller asks first).
int save(const QString &name, const QList<HBaseRule *> &rules, QString *error);
// Renames; with replace false a preset already holding the new name is kept
// and the call fails.
int rename(const QString &from, const QString &to, bool replace, QString *error);
int remove(const QString &name, QString *error);
// A configuration file (a mailed preset, a quorlin.cfg) saved as preset name.
int importFile(const QString &path, const QString &name, QString *error);

} // namespace HPresets

#endif
