#ifndef ZELVANE_RULES_HCHARINDEX_H
#define ZELVANE_RULES_HCHARINDEX_H

#include <QList>
#include <QString>

// Character positions of a text: a surrogate pair is one character, so that no
// rule cuts an emoji or a rare ideograph in two; a lone surrogate counts as one.
// Text without surrogates (every everyday name) keeps no table: there a
// character is one UTF-16 unit.
class HCharIndex
{
public:
    explicit HCharIndex(const QString &text);

    // Number of characters.
    qsizetype size() const { return m_starts.isEmpty() ? m_units : m_starts.size() - 1; }
    // The unit where character `index` starts; size() gives the end of the text.
    // The caller keeps `index` within 0..size().
    qsizetype unit(qsizetype index) const
    {
        return m_starts.isEmpty() ? index : m_starts.at(index);
    }
    // The character that holds `unit` (0..the text's size).
    qsizetype character(qsizetype unit) const;

    // Whether any character of `text` is a surrogate pair or a lone surrogate.
    static bool hasSurrogates(const QString &text);
    // Units taken by the character starting at `at`: 2 for a pair, 0 at the end.
    static qsizetype length(const QString &text, qsizetype at);
    // Units taken by the character ending at `at`: 2 for a pair, 0 at the start.
    static qsizetype lengthBefore(const QString &text, qsizetype at);
    // The code point of the character starting at `at` (a lone surrogate as itself).
    static char32_t codePoint(const QString &text, qsizetype at);
    // Whether `at` falls between the two halves of a pair.
    static bool splitsPair(const QString &text, qsizetype at);

private:
    QList<qsizetype> m_starts; // with the end of the text last; empty on the fast path
    qsizetype m_units = 0;
};

#endif
