#ifndef ZELVANE_ENGINE_HRELATIVEPATH_H
#define ZELVANE_ENGINE_HRELATIVEPATH_H

#include <QByteArray>
#include <QString>

// Paths below the top directory of a search: what a record keeps of its
// directory, and what the user reads. Every place that works one out goes
// through here, so the list, the reasons of the plan and zelvane-cli spell an
// entry alike.
namespace HRelativePath {

// A record's directory below the top: the listed path with the top's own
// spelling cut off by length, so that it begins with '/' ("/2020/May"), and is
// empty for the top itself.
QString ofListed(const QString &top, const QString &listed);

// What follows dir and one '/' in path; null where path does not lie below
// dir. The root is "" here, as "/" followed by nothing.
QString below(const QString &dir, const QString &path);
QByteArray below(const QByteArray &dir, const QByteArray &path);

// An entry as the user reads it: its directory below the top without the
// leading '/', then its name ("2020/May/a.jpg"; "2020/May" for a directory,
// which has no name).
QString shown(const QString &dir, const QString &name);

// A record's directory in the list: "/" for the top itself.
QString shownDir(const QString &dir);

} // namespace HRelativePath

#endif
