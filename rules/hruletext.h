#ifndef ZELVANE_RULES_HRULETEXT_H
#define ZELVANE_RULES_HRULETEXT_H

#include <QRegularExpression>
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
qsizetype findOccurrence(const QString &text, const QString &what, int n, bool overlapping,
                         Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Makes `re` the search pattern of a rule, unless it is that already: a rule keeps
// its pattern compiled from one record to the next.
void setSearchPattern(QRegularExpression &re, const QString &pattern, bool ignoreCase);
// Why a pattern does not compile and where, in words for the user; empty for a valid one.
QString patternError(const QRegularExpression &re);
// The note a description ends with for the search settings, empty when there is none:
// "（忽略大小写）", "（正则表达式无效）" or both in one.
QString searchNote(bool ignoreCase, bool invalidPattern);
// The note of a record a search pattern could not be tried on: the engine
// gave up (too much backtracking) instead of saying match or no match.
QString matchLimitNote();
// Whether a global match that ended with `it` stopped because the engine gave
// up, not at the end of the text; `resumeAt` is where the last match ended (0
// without one). An empty match at the very end also leaves `it` invalid.
bool gaveUp(const QRegularExpressionMatchIterator &it, const QRegularExpression &re,
            const QString &text, qsizetype resumeAt);
// `after` with \1 to \9 replaced by the groups of `match` (empty for a group it lacks).
QString expandGroups(const QString &after, const QRegularExpressionMatch &match);

// Text a rule takes from outside the user's rules (tags, EXIF, list lines,
// converted text) made fit for a name: without control characters (C0, DEL,
// C1) and bidirectional overrides and isolates, which break terminals and
// scripts or hide what a name says; and, where it starts the name and the name
// on disk starts with neither, without leading '.' and '-' (a hidden file, an
// option to every command given the name), nor the spaces among them.
QString cleanPiece(const QString &piece, bool startsName, const QString &nameOnDisk);
// The name the record's entry has on disk: a file's, or a directory's last part.
QString nameOnDisk(const HRenameInfo &info);

// The common frame of a rule step: the new values start as the old ones, then
// `edit` changes the name of the file, or of the directory (the last part of a
// directory record's path; the directories above stay as they are). With
// `setSuffixAside` a file name's suffix is kept out of the edit and put back.
void editRecord(HRenameInfo *info, bool setSuffixAside, const std::function<void(QString &)> &edit);

#endif
