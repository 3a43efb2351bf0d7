#ifndef ZELVANE_RULES_HRULETEXT_H
#define ZELVANE_RULES_HRULETEXT_H

#include <QString>
#include <QStringList>

#include <functional>

class HRenameInfo;

// Text work shared by the rules. Offsets into a text are UTF-16 units; the
// positions a user gives count characters (rules/hcharindex.h).

// Fills the markers of a description pattern with one QString::arg call per
// argument, in order: a marker inside an argument is filled by the calls after it.
QString fillPattern(const QString &pattern, const QStringList &args);

// Start of the n-th occurrence of `what` in `text`, counted from the start for
// n > 0 and from the end for n < 0; -1 when there are fewer, for n == 0 and for
// an empty `what`. With `overlapping` an occurrence may begin inside the previous one,
// at any character but never between the halves of a surrogate pair.
qsizetype findOccurrence(const QString &text, const QString &what, int n, bool overlapping);

// The common frame of a rule step: the new values start as the old ones, then
// `edit` changes the file name, or the relative path of a directory record.
// With `setSuffixAside` a file name's suffix is kept out of the edit and put back.
void editRecord(HRenameInfo *info, bool setSuffixAside, const std::function<void(QString &)> &edit);

#endif
