#include "engine/record/hnaturalorder.h"

#include <QCollatorSortKey>
#include <QLocale>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <memory>

#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include "engine/system/htwohalves.h"

namespace {

// ICU's collator for the natural order, set up as QCollator sets up its own
// (locale, normalization, numeric digits): QCollator makes two allocations for
// each key and compares keys through two pointers, which with one heap for
// every thread is most of a ranking. Null where ICU cannot make one.
const UCollator *icuCollator()
{
    static UCollator *made = [] {
        const QByteArray name =
            HNaturalOrder::collator().locale().bcp47Name().replace('-', '_').toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open(name.constData(), &status);
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
        ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        if (U_FAILURE(status)) {
            ucol_close(c);
            return static_cast<UCollator *>(nullptr);
        }
        return c;
    }();
    return made;
}

using OwnCollator = std::unique_ptr<UCollator, void (*)(UCollator *)>;

// ICU lets threads share a collator's data, not the collator: each thread
// ranks with its own copy.
OwnCollator copyOf(const UCollator *shared)
{
    UErrorCode status = U_ZERO_ERROR;
#if U_ICU_VERSION_MAJOR_NUM >= 71
    OwnCollator copy(ucol_clone(shared, &status), ucol_close);
#else
    OwnCollator copy(ucol_safeClone(shared, nullptr, nullptr, &status), ucol_close);
#endif
    if (U_FAILURE(status))
        copy.reset();
    return copy;
}

// A key's first eight bytes as a number, and where the rest goes on; most
// comparisons end at the number, without a look into the buffer.
struct Keyed
{
    quint64 head;
    const char *rest; // null when the key ended within the head
    qint32 index;
};

bool keyedBefore(const Keyed &a, const Keyed &b)
{
    if (a.head != b.head)
        return a.head < b.head;
    // Equal heads end at the same place: both within them, or neither.
    return a.rest && b.rest && std::strcmp(a.rest, b.rest) < 0;
}

bool sameKey(const Keyed &a, const Keyed &b)
{
    return !keyedBefore(a, b) && !keyedBefore(b, a);
}

// The keys of texts [from, to), sorted; their bytes stay in `bytes`. False
// when `stop` said so.
bool sortedKeys(const UCollator *collator, const std::vector<QString> &texts, size_t from,
                size_t to, const std::function<bool()> &stop, std::vector<char> &bytes,
                std::vector<Keyed> &keys)
{
    std::vector<size_t> start(to - from);
    std::vector<uint8_t> one(256);
    bytes.reserve((to - from) * 32);
    for (size_t i = from; i < to; ++i) {
        if (stop && i % 1024 == 0 && stop())
            return false;
        // Neighbouring rows often show the same text (a folder's path): one key.
        if (i > from && texts[i] == texts[i - 1]) {
            start[i - from] = start[i - from - 1];
            continue;
        }
        const QString &text = texts[i];
        const auto utf16 = reinterpret_cast<const UChar *>(text.utf16());
        // The length counts the closing NUL; a key has no other.
        int length =
            ucol_getSortKey(collator, utf16, int(text.size()), one.data(), int(one.size()));
        if (length > int(one.size())) {
            one.resize(size_t(length));
            length = ucol_getSortKey(collator, utf16, int(text.size()), one.data(), length);
        }
        start[i - from] = bytes.size();
        bytes.insert(bytes.end(), one.begin(), one.begin() + qMax(length, 0));
        if (length <= 0)
            bytes.push_back(0);
    }
    keys.resize(to - from);
    for (size_t k = 0; k < keys.size(); ++k) {
        const char *key = bytes.data() + start[k];
        quint64 head = 0;
        bool ended = false;
        for (int b = 0; b < 8; ++b) {
            const auto byte = ended ? uchar(0) : uchar(key[b]);
            ended = ended || byte == 0;
            head = (head << 8) | byte;
        }
        keys[k] = {head, ended ? nullptr : key + 8, qint32(from + k)};
    }
    std::sort(keys.begin(), keys.end(), keyedBefore);
    return true;
}

std::vector<qint32> ranksOf(const std::vector<Keyed> &keys)
{
    std::vector<qint32> ranks(keys.size(), 0);
    qint32 rank = 0;
    for (size_t j = 0; j < keys.size(); ++j) {
        if (j > 0 && !sameKey(keys[j - 1], keys[j]))
            ++rank;
        ranks[size_t(keys[j].index)] = rank;
    }
    return ranks;
}

// Where ICU cannot make a collator: QCollator's keys, one at a time.
std::vector<qint32> rankWithQCollator(const std::vector<QString> &texts,
                                      const std::function<bool()> &stop)
{
    const QCollator &order = HNaturalOrder::collator();
    std::vector<std::pair<QCollatorSortKey, qint32>> keys;
    keys.reserve(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        if (stop && i % 1024 == 0 && stop())
            return {};
        if (i > 0 && texts[i] == texts[i - 1])
            keys.emplace_back(keys.back().first, qint32(i));
        else
            keys.emplace_back(order.sortKey(texts[i]), qint32(i));
    }
    std::sort(keys.begin(), keys.end(),
              [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    std::vector<qint32> ranks(texts.size(), 0);
    qint32 rank = 0;
    for (size_t j = 0; j < keys.size(); ++j) {
        if (j > 0 && keys[j - 1].first.compare(keys[j].first) != 0)
            ++rank;
        ranks[size_t(keys[j].second)] = rank;
    }
    return ranks;
}

} // namespace

namespace HNaturalOrder {

const QCollator &collator()
{
    static const QCollator c = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::Chinese, QLocale::China);
        QCollator made(locale);
        made.setNumericMode(true);
        // QCollator sets itself up at its first comparison: done here, before
        // the window's thread and a step's thread share it.
        made.compare(QStringLiteral("a"), QStringLiteral("b"));
        return made;
    }();
    return c;
}

int comparePaths(const QString &a, const QString &b)
{
    const QCollator &order = collator();
    const auto partsA = QStringView(a).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto partsB = QStringView(b).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const qsizetype common = qMin(partsA.size(), partsB.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (const int c = order.compare(partsA.at(i), partsB.at(i)))
            return c;
    }
    return partsA.size() < partsB.size() ? -1 : partsA.size() > partsB.size() ? 1 : 0;
}

std::vector<qint32> rankTexts(const std::vector<QString> &texts, const std::function<bool()> &stop,
                              bool twoThreads)
{
    const UCollator *shared = icuCollator();
    OwnCollator collators[2] = {shared ? copyOf(shared) : OwnCollator(nullptr, ucol_close),
                                shared && twoThreads ? copyOf(shared)
                                                     : OwnCollator(nullptr, ucol_close)};
    if (!collators[0] || (twoThreads && !collators[1]))
        return rankWithQCollator(texts, stop);
    // Each half has its keys made and sorted apart, then one merge orders them:
    // the keys' bytes are in one buffer per half, so the halves share no heap
    // work while they run.
    std::vector<char> bytes[2];
    std::vector<Keyed> keys[2];
    bool done[2] = {true, true};
    const auto half = [&](size_t from, size_t to) {
        const int h = from == 0 ? 0 : 1;
        done[h] = sortedKeys(collators[h].get(), texts, from, to, stop, bytes[h], keys[h]);
    };
    if (twoThreads)
        inTwoHalves(texts.size(), half);
    else
        half(0, texts.size());
    if (!done[0] || !done[1])
        return {};
    if (keys[1].empty())
        return ranksOf(keys[0]);
    std::vector<Keyed> merged(texts.size());
    std::merge(keys[0].begin(), keys[0].end(), keys[1].begin(), keys[1].end(), merged.begin(),
               keyedBefore);
    return ranksOf(merged);
}

} // namespace HNaturalOrder
