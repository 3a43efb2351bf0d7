#ifndef ZELVANE_RULES_HPINYINTABLE_H
#define ZELVANE_RULES_HPINYINTABLE_H

#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The pinyin readings of characters and words, as the build writes them
// (tools/make-pinyin-table): one entry a line, "行\thang2\txing2", "长大\tzhang3 da4".
// A character's third column, where there is one, is the reading it takes
// alone (Unihan's customary one); tables without that column read the second.
// A syllable is kept as lower-case ASCII with ü as v and the tone as a digit
// (5: neutral), and is named by its number in syllable().
class HPinyinTable
{
public:
    // The reading found at a place of a text: `units` UTF-16 units read as `count`
    // syllables; units == 0 where the character has no reading.
    struct Match
    {
        qsizetype units = 0;
        const quint16 *syllables = nullptr;
        int count = 0;
    };

    HPinyinTable() = default;
    // The words are views into the table's own text: no copies.
    HPinyinTable(const HPinyinTable &) = delete;
    HPinyinTable &operator=(const HPinyinTable &) = delete;

    // False, and an empty table, when the file is missing or holds no table.
    bool load(const QString &fileName);
    bool isEmpty() const { return m_chars.isEmpty(); }

    // The longest word of the table that starts at `at`, else the character there.
    Match match(const QString &text, qsizetype at) const;
    const QString &syllable(quint16 id) const { return m_syllables.at(id); }
    int syllableCount() const { return int(m_syllables.size()); }

    // The table the rules use, read once from the first of searchPaths() that
    // holds one; null when none does.
    static const HPinyinTable *shared();
    // The installed table beside the program (../share/zelvane), the build's own,
    // then the system's data folders.
    static QStringList searchPaths();
    // Tests: look only here (an empty list restores the usual places); the
    // table read before is dropped.
    static void setSearchPaths(const QStringList &files);

    static const char *fileName() { return "pinyin.tab"; }

private:
    // A word of the table until its text stops growing: where its text and
    // its readings start.
    struct PendingWord
    {
        size_t offset;
        size_t units;
        quint32 reading;
    };

    void clear();
    quint16 syllableId(const QString &numbered);
    // One row of the table: a character's readings, or a word kept in `words`.
    void takeRow(QStringView line, std::vector<PendingWord> &words);

    QStringList m_syllables;
    QHash<QString, quint16> m_syllableIds;
    QHash<char32_t, quint16> m_chars;
    // Words by their text, which m_wordText holds; the value is where their
    // syllables start in m_readings, one per character.
    std::u16string m_wordText;
    std::unordered_map<std::u16string_view, quint32> m_words;
    std::vector<quint16> m_readings;
    // The longest word in units, by its first unit: most places need no look-up.
    QHash<char16_t, quint8> m_longest;
};

#endif
