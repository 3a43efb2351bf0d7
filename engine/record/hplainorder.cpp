#include "engine/record/hplainorder.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uvernum.h>

namespace {

// A key's codes: 0 ends it, 1 ends its first level, the rest are places.
constexpr uint8_t kFirstLevelEnd = 1;
constexpr uint8_t kLowest = 2;
// ICU weighs a run of digits by its value in pieces of at most 254 digits; a
// longer run is left to ICU.
constexpr qsizetype kLongestRun = 254;

using OwnCollator = std::unique_ptr<UCollator, void (*)(UCollator *)>;

OwnCollator cloneOf(const UCollator *collator, UCollationStrength strength)
{
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    OwnCollator copy(ucol_clone(collator, &status), ucol_close);
#else
    OwnCollator copy(ucol_safeClone(collator, nullptr, nullptr, &status), ucol_close);
#endif
    if (U_FAILURE(status))
        copy.reset();
    else
        ucol_setStrength(copy.get(), strength);
    return copy;
}

int order(const UCollator *collator, const UChar *a, int lengthA, const UChar *b, int lengthB)
{
    return int(ucol_strcoll(collator, a, lengthA, b, lengthB));
}

int order(const UCollator *collator, QStringView a, QStringView b)
{
    return order(collator, a.utf16(), int(a.size()), b.utf16(), int(b.size()));
}

int order(const UCollator *collator, UChar a, UChar b)
{
    return order(collator, &a, 1, &b, 1);
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The order the plain keys stand on needs each character weighed alone and
// once, the same at every level but the third wherever the first is equal.
bool plainSettings(const UCollator *collator)
{
    UErrorCode status = U_ZERO_ERROR;
    const auto is = [&](UColAttribute attribute, UColAttributeValue value) {
        return ucol_getAttribute(collator, attribute, &status) == value;
    };
    const bool plain = is(UCOL_STRENGTH, UCOL_TERTIARY) && is(UCOL_NUMERIC_COLLATION, UCOL_ON) &&
                       is(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE) &&
                       is(UCOL_FRENCH_COLLATION, UCOL_OFF) && is(UCOL_CASE_LEVEL, UCOL_OFF) &&
                       is(UCOL_CASE_FIRST, UCOL_OFF);
    return plain && U_SUCCESS(status);
}

// The collation elements of a short text, at most eight.
struct Elements
{
    int32_t element[8];
    int count = 0;
};

Elements elementsOf(UCollationElements *iterator, const UChar *text, int length)
{
    Elements made;
    UErrorCode status = U_ZERO_ERROR;
    ucol_setText(iterator, text, length, &status);
    while (U_SUCCESS(status)) {
        const int32_t element = ucol_next(iterator, &status);
        if (element == UCOL_NULLORDER)
            break;
        if (made.count == 8)
            return {};
        made.element[made.count++] = element;
    }
    return U_SUCCESS(status) ? made : Elements{};
}

bool sameElements(const Elements &pair, const Elements &first, const Elements &second)
{
    return pair.count > 0 && pair.count == first.count + second.count &&
           std::equal(first.element, first.element + first.count, pair.element) &&
           std::equal(second.element, second.element + second.count, pair.element + first.count);
}

// The printable characters that are weighed alone and once, each with a
// weight at the first level (a long one comes as two halves, the second
// marked): none when two of them are weighed otherwise together than apart,
// a contraction such as Czech "ch" or a character after a prefix. Asking ICU
// for its contractions walks its whole table, some 60 ms each process.
std::vector<char16_t> weighedAlone(const UCollator *collator)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollationElements, void (*)(UCollationElements *)> iterator(
        ucol_openElements(collator, nullptr, 0, &status), ucol_closeElements);
    if (U_FAILURE(status))
        return {};
    Elements alone[0x7F];
    for (UChar c = 0x20; c < 0x7F; ++c)
        alone[c] = elementsOf(iterator.get(), &c, 1);
    std::vector<char16_t> chars;
    for (UChar c = 0x20; c < 0x7F; ++c) {
        for (UChar d = 0x20; d < 0x7F; ++d) {
            const UChar pair[2] = {c, d};
            // Digits next to each other make one number.
            if (!(isDigit(c) && isDigit(d)) &&
                !sameElements(elementsOf(iterator.get(), pair, 2), alone[c], alone[d]))
                return {};
        }
        const Elements &own = alone[c];
        const bool second = own.count == 2 && (own.element[1] & 0xC0) == 0xC0;
        if (!isDigit(c) && (own.count == 1 || second) && ucol_primaryOrder(own.element[0]) != 0)
            chars.push_back(c);
    }
    return chars;
}

// Texts whose order the learnt places must give exactly as the collator does,
// separated by '|': case, punctuation, spaces, leading zeros, numbers beyond
// 64 bits.
const char kSamples[] =
    "| |-|_|.|~|!|(|a|A|b|B|z|Z|ab|aB|Ab|AB|a b|a-b|a_b|a.b|a b1|ab1|a1|A1|a01|a001|a1b|"
    "a1B|A1b|a2|a10|a010|a0|a00|0|00|1|01|9|10|a1.5|a1.10|x9y|x10y|1a|01a|1A|a 1|a-1|a1-|"
    "(a)|a~|IMG_2.jpg|IMG_10.jpg|img_3.jpg|IMG_0010.JPG|99999999999999999999|"
    "100000000000000000000|018446744073709551616|18446744073709551615";

} // namespace

HPlainOrder::HPlainOrder(const UCollator *collator)
{
    m_usable = collator && learn(collator) && agreesWith(collator);
}

bool HPlainOrder::learn(const UCollator *collator)
{
    return plainSettings(collator) && learnPlaces(collator, weighedAlone(collator));
}

// Each character's code at the first level, with the place of the digit runs
// among them, and its rank at the third among those the first holds equal.
bool HPlainOrder::learnPlaces(const UCollator *collator, std::vector<char16_t> chars)
{
    const OwnCollator primary = cloneOf(collator, UCOL_PRIMARY);
    const OwnCollator secondary = cloneOf(collator, UCOL_SECONDARY);
    if (!primary || !secondary || chars.empty())
        return false;
    std::stable_sort(chars.begin(), chars.end(),
                     [&](char16_t a, char16_t b) { return order(collator, a, b) < 0; });
    const QString nine(kLongestRun, QLatin1Char('9'));
    const UChar zero = u'0';
    std::vector<int> group(chars.size());
    std::vector<uint8_t> rank(chars.size());
    int numberAt = -1;
    for (size_t k = 0; k < chars.size(); ++k) {
        const bool sameFirst = k > 0 && order(primary.get(), chars[k - 1], chars[k]) == 0;
        if (sameFirst && order(secondary.get(), chars[k - 1], chars[k]) != 0)
            return false;
        group[k] = k == 0 ? 0 : group[k - 1] + (sameFirst ? 0 : 1);
        rank[k] = !sameFirst
                      ? kLowest
                      : uint8_t(rank[k - 1] + (order(collator, chars[k - 1], chars[k]) != 0));
        // Every number stands on one side of each character, the same for all.
        const UChar c = chars[k];
        const int small = order(primary.get(), &zero, 1, &c, 1);
        const int large = order(primary.get(), QStringView(nine), QStringView(&c, 1));
        if (small == 0 || small != large || (small > 0 && numberAt >= 0))
            return false;
        if (small < 0 && numberAt < 0)
            numberAt = group[k];
    }
    if (numberAt < 0)
        numberAt = group.back() + 1;
    m_number = uint8_t(kLowest + numberAt);
    for (size_t k = 0; k < chars.size(); ++k) {
        m_primary[chars[k]] = uint8_t(kLowest + group[k] + (group[k] >= numberAt ? 1 : 0));
        m_tertiary[chars[k]] = rank[k];
    }
    return true;
}

bool HPlainOrder::agreesWith(const UCollator *collator) const
{
    std::vector<QString> texts;
    std::vector<std::vector<char>> keys;
    for (const QString &sample : QString::fromLatin1(kSamples).split(QLatin1Char('|'))) {
        texts.push_back(sample);
        keys.emplace_back();
        if (!makeKey(texts.back(), keys.back()))
            return false;
    }
    const auto sign = [](int v) {
        return (v > 0) - (v < 0);
    };
    for (size_t a = 0; a < texts.size(); ++a) {
        for (size_t b = 0; b < texts.size(); ++b) {
            const int byKeys = sign(std::strcmp(keys[a].data(), keys[b].data()));
            const int byCollator = order(collator, texts[a], texts[b]);
            if (byKeys != byCollator)
                return false;
        }
    }
    return true;
}

bool HPlainOrder::appendKey(QStringView text, std::vector<char> &bytes) const
{
    return m_usable && makeKey(text, bytes);
}

bool HPlainOrder::makeKey(QStringView text, std::vector<char> &bytes) const
{
    const size_t start = bytes.size();
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    // The first level: a code per character, a number per digit run (its
    // length without leading zeros, then its digits).
    for (qsizetype i = 0; i < n;) {
        const char16_t c = s[i];
        if (isDigit(c)) {
            qsizetype end = i;
            while (end < n && isDigit(s[end]))
                ++end;
            while (i < end - 1 && s[i] == u'0')
                ++i;
            if (end - i > kLongestRun) {
                bytes.resize(start);
                return false;
            }
            bytes.push_back(char(m_number));
            bytes.push_back(char(end - i));
            for (; i < end; ++i)
                bytes.push_back(char(s[i]));
            continue;
        }
        if (c >= 128 || m_primary[c] == 0) {
            bytes.resize(start);
            return false;
        }
        bytes.push_back(char(m_primary[c]));
        ++i;
    }
    // The third level, once the first is equal: each character's rank, the
    // lowest ones at the end left out (a shorter key is lower alike).
    bytes.push_back(char(kFirstLevelEnd));
    size_t kept = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isDigit(s[i]))
            continue;
        const uint8_t rank = m_tertiary[s[i]];
        bytes.push_back(char(rank));
        if (rank != kLowest)
            kept = bytes.size();
    }
    bytes.resize(kept);
    bytes.push_back(0);
    return true;
}
