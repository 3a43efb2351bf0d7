#ifndef ZELVANE_ENGINE_HNATURALORDER_H
#define ZELVANE_ENGINE_HNATURALORDER_H

#include <QCollator>
#include <QString>

#include <functional>
#include <vector>

// The order a file manager shows names in: the user's language, digit runs
// compared as numbers (IMG_2 before IMG_10), letter case only where nothing
// else differs.
struct UCollator;

namespace HNaturalOrder {

// The C locale knows no such order (it compares code points), so a process
// without a language setting sorts as a Chinese desktop does.
const QCollator &collator();

// A new ICU collator set up as this order's (numeric, punctuation counted,
// the collator's language); the caller closes it. Null where ICU opens none.
UCollator *openIcuCollator();

// Subdirectories as the list shows them ("/2020/05"; "" for the top), part by
// part: the top first, a directory before the directories below it.
int comparePaths(const QString &a, const QString &b);

// Each text's rank in this order, equal texts equal ranks; empty when `stop`
// said so (asked now and then). With `twoThreads`, a long list is ranked in
// two halves at once, for a caller that waits for it. In a long list, plain
// names (printable ASCII) are ranked by keys of their own, the others by
// ICU's sort keys.
std::vector<qint32> rankTexts(const std::vector<QString> &texts,
                              const std::function<bool()> &stop = {}, bool twoThreads = false);

// Whether rankTexts orders `text` in a long list without ICU's key for it:
// printable ASCII, digit runs of at most 254 digits, under a collator that
// lets it.
bool isPlain(const QString &text);

} // namespace HNaturalOrder

#endif
