/*
 * Maps UTF-16 units to characters. For text with surrogates the constructor walks it by length()
 * and records where each character starts, and character() searches that table; the static helpers
 * work on a text directly, without one.
 */
#include "rules/hcharindex.h"

#include <algorithm>

HCharIndex::HCharIndex(const QString &text) : m_units(text.size())
{
    if (!hasSurrogates(text))
        return;
    m_starts.reserve(text.size() + 1);
    for (qsizetype at = 0; at < text.size(); at += length(text, at))
        m_starts.append(at);
    m_starts.append(text.size());
}

qsizetype HCharIndex::character(qsizetype unit) const
{
    if (m_starts.isEmpty())
        return unit;
    // The first start beyond `unit` belongs to the next character, hence the minus one. For "a😀b"
    // the starts are 0, 1, 3, 4, so unit 2 gives character 1.
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), unit);
    return qsizetype(it - m_starts.cbegin()) - 1;
}

bool HCharIndex::hasSurrogates(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate(); });
}

qsizetype HCharIndex::length(const QString &text, qsizetype at)
{
    if (at >= text.size())
        return 0;
    return text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()
               ? 2
               : 1;
}

qsizetype HCharIndex::lengthBefore(const QString &text, qsizetype at)
{
    if (at <= 0)
        return 0;
    return splitsPair(text, at - 1) ? 2 : 1;
}

char32_t HCharIndex::codePoint(const QString &text, qsizetype at)
{
    // `at` must lie before the end of the text, since text.at() is read either way.
    return length(text, at) == 2 ? QChar::surrogateToUcs4(text.at(at), text.at(at + 1))
                                 : text.at(at).unicode();
}

bool HCharIndex::splitsPair(const QString &text, qsizetype at)
{
    return at > 0 && at < text.size() && text.at(at).isLowSurrogate() &&
           text.at(at - 1).isHighSurrogate();
}
