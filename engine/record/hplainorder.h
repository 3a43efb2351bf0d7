#ifndef ZELVANE_ENGINE_HPLAINORDER_H
#define ZELVANE_ENGINE_HPLAINORDER_H

#include <QStringView>

#include <cstdint>
#include <vector>

struct UCollator;

// Names of printable ASCII in the collator's order without ICU working on each
// one: keys of our own whose byte order among such names is the collator's
// (digit runs as numbers, leading zeros not counted, letter case last). Each
// character's place is learnt from the collator once. Where the collator is
// tailored so that a character-by-character order cannot hold (a contraction
// such as Czech "ch", French accents, upper case first), no name is plain.
class HPlainOrder
{
public:
    explicit HPlainOrder(const UCollator *collator);

    bool usable() const { return m_usable; }

    // Appends the key of `text` with a closing NUL to `bytes` and says true;
    // false, with nothing appended, when the text is not plain. Keys of plain
    // texts compare as the texts do (equal keys: equal to the collator).
    bool appendKey(QStringView text, std::vector<char> &bytes) const;

private:
    bool learn(const UCollator *collator);
    bool learnPlaces(const UCollator *collator, std::vector<char16_t> chars);
    bool agreesWith(const UCollator *collator) const;
    bool makeKey(QStringView text, std::vector<char> &bytes) const;

    // The first level's code of each character (0: not plain) and its rank
    // among the characters the first level holds equal (upper case after lower).
    uint8_t m_primary[128] = {};
    uint8_t m_tertiary[128] = {};
    // The first level's code that leads a digit run.
    uint8_t m_number = 0;
    bool m_usable = false;
};

#endif
