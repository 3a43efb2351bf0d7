#ifndef ZELVANE_ENGINE_HJOURNALCODEC_H
#define ZELVANE_ENGINE_HJOURNALCODEC_H

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <charconv>
#include <vector>

#include "engine/journal/hjournal.h"

// The journal's lines as bytes: fields separated by single spaces, names and
// paths percent-encoded (every byte outside '!'..'~', and '%'; a lone "-" as
// "%2D"), so that any name survives. The writer and the reader share it.
namespace HJournalCodec {

// Version 2 gives each step the entry's birth time; version 1 is still read.
inline const QByteArray kMagic = QByteArrayLiteral("zelvane-journal 2");
inline const QByteArray kMagic1 = QByteArrayLiteral("zelvane-journal 1");

// Every byte a name may hold survives; spaces separate the fields.
void appendEncoded(QByteArray &out, const QByteArray &bytes);
// False where the field holds a byte that should have been encoded or a
// broken escape.
bool decode(const QByteArray &field, QByteArray *out);

// Decimal digits, at least `width` of them, without a QByteArray for each.
template <typename Number> void appendNumber(QByteArray &out, Number value, int width = 0)
{
    char digits[24];
    const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (qsizetype size = end - digits; size < width; ++size)
        out += '0';
    out.append(digits, end - digits);
}

// One component of a path: no separator, no NUL, not "." or "..".
bool isName(const QByteArray &name);
// The components of an absolute path; false for a relative one or one that
// climbs with "." or "..". Doubled separators are harmless and vanish.
bool components(const QByteArray &path, QList<QByteArray> *parts);
bool toNumber(const QByteArray &field, quint64 *value);

// Everything a new journal holds up to and with "begin": the header, each
// directory once before its steps, the steps in the order given.
QByteArray header(const QDateTime &time, const QByteArray &top,
                  const std::vector<HJournalStep> &steps);
// A "step" line's fields after the word (7, or 8 with the birth time) into
// step, whose dir is set; the reason where they do not make a step.
QString readStep(const QList<QByteArray> &fields, bool withBirth, HJournalStep *step);

} // namespace HJournalCodec

#endif
