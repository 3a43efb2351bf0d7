#ifndef ZELVANE_ENGINE_HNATURALORDER_H
#define ZELVANE_ENGINE_HNATURALORDER_H

#include <QCollator>
#include <QString>

// The order a file manager shows names in: the user's language, digit runs
// compared as numbers (IMG_2 before IMG_10), letter case only where nothing
// else differs.
namespace HNaturalOrder {

// The C locale knows no such order (it compares code points), so a process
// without a language setting sorts as a Chinese desktop does.
const QCollator &collator();

// Subdirectories as the list shows them ("/2020/05"; "" for the top), part by
// part: the top first, a directory before the directories below it.
int comparePaths(const QString &a, const QString &b);

} // namespace HNaturalOrder

#endif
