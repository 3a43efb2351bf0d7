#include "engine/record/hnaturalorder.h"

#include <QCollatorSortKey>
#include <QLocale>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include "engine/record/hplainorder.h"
#include "engine/system/htwohalves.h"

namespace {

// ICU's collator for the natural order, set up as QCollator sets up its own
// (locale, normalization, numeric digits): QCollator makes two allocations for
// each key and compares keys through two pointers, which with one heap for
// every thread is most of a ranking. Null where ICU cannot make one.
const UCollator *icuCollator()
{
    static UCollator *made = HNaturalOrder::openIcuCollator();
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

// A key as a Keyed: its first eight bytes as a number.
Keyed keyedAt(const char *key, qint32 index)
{
    quint64 head = 0;
    bool ended = false;
    for (int b = 0; b < 8; ++b) {
        const auto byte = ended ? uchar(0) : uchar(key[b]);
        ended = ended || byte == 0;
        head = (head << 8) | byte;
    }
    return {head, ended ? nullptr : key + 8, index};
}

// The plain names' keys of our own, or else ICU's keys, of one thread's share
// of the texts: each kind in a buffer of its own, sorted apart.
struct Share
{
    std::vector<char> bytes[2];
    std::vector<Keyed> keys[2];
};
enum Kind
{
    Plain,
    Icu
};

void appendIcuKey(const UCollator *collator, const QString &text, std::vector<uint8_t> &one,
                  std::vector<char> &bytes)
{
    const auto utf16 = reinterpret_cast<const UChar *>(text.utf16());
    // The length counts the closing NUL; a key has no other.
    int length = ucol_getSortKey(collator, utf16, int(text.size()), one.data(), int(one.size()));
    if (length > int(one.size())) {
        one.resize(size_t(length));
        length = ucol_getSortKey(collator, utf16, int(text.size()), one.data(), length);
    }
    bytes.insert(bytes.end(), one.begin(), one.begin() + qMax(length, 0));
    if (length <= 0)
        bytes.push_back(0);
}

// Each key's first eight bytes as a number, then the keys sorted.
std::vector<Keyed> sortedFrom(const std::vector<char> &bytes,
                              const std::vector<std::pair<size_t, qint32>> &starts)
{
    std::vector<Keyed> keys(starts.size());
    for (size_t k = 0; k < keys.size(); ++k)
        keys[k] = keyedAt(bytes.data() + starts[k].first, starts[k].second);
    std::sort(keys.begin(), keys.end(), keyedBefore);
    return keys;
}

// The keys of texts [from, to), each kind sorted. False when `stop` said so.
bool sortedKeys(const HPlainOrder *plain, const UCollator *collator,
                const std::vector<QString> &texts, size_t from, size_t to,
                const std::function<bool()> &stop, Share &share)
{
    std::vector<std::pair<size_t, qint32>> starts[2];
    std::vector<uint8_t> one(256);
    share.bytes[Plain].reserve((to - from) * 16);
    share.bytes[Icu].reserve((to - from) * 8);
    Kind last = Plain;
    for (size_t i = from; i < to; ++i) {
        if (stop && i % 1024 == 0 && stop())
            return false;
        // Neighbouring rows often show the same text (a folder's path): one key.
        if (i > from && texts[i] == texts[i - 1]) {
            starts[last].emplace_back(starts[last].back().first, qint32(i));
            continue;
        }
        const QString &text = texts[i];
        const size_t at = share.bytes[Plain].size();
        if (plain && plain->appendKey(text, share.bytes[Plain])) {
            last = Plain;
            starts[Plain].emplace_back(at, qint32(i));
            continue;
        }
        last = Icu;
        starts[Icu].emplace_back(share.bytes[Icu].size(), qint32(i));
        appendIcuKey(collator, text, one, share.bytes[Icu]);
    }
    for (const Kind kind : {Plain, Icu})
        share.keys[kind] = sortedFrom(share.bytes[kind], starts[kind]);
    return true;
}

// The first index in [from, to) where `holds` fails, `holds` true up to some
// point and false after it: a few looks where the point is near.
template <typename Holds> size_t firstFailing(size_t from, size_t to, const Holds &holds)
{
    size_t step = 1;
    while (from < to) {
        const size_t probe = qMin(from + step - 1, to - 1);
        if (!holds(probe)) {
            to = probe;
            break;
        }
        from = probe + 1;
        step *= 2;
    }
    while (from < to) {
        const size_t middle = from + (to - from) / 2;
        if (holds(middle))
            from = middle + 1;
        else
            to = middle;
    }
    return from;
}

// ICU's keys of the plain names the merge looks at, made when first needed.
// Where a plain name meets another, their ICU keys decide, not ucol_strcoll:
// ICU's comparison and its keys disagree on a few texts (a run of ASCII digits
// going on in full-width ones), and the list has always shown the keys' order.
class PlainIcuKeys
{
public:
    PlainIcuKeys(const UCollator *collator, const std::vector<Keyed> &plain,
                 const std::vector<QString> &texts)
        : m_collator(collator), m_plain(plain), m_texts(texts), m_made(plain.size())
    {
    }

    // The sign of plain name `p` against the name with ICU key `other`.
    int compare(size_t p, const Keyed &other)
    {
        std::unique_ptr<Made> &made = m_made[p];
        if (!made) {
            made = std::make_unique<Made>();
            std::vector<char> bytes;
            appendIcuKey(m_collator, m_texts[size_t(m_plain[p].index)], m_one, bytes);
            made->bytes = std::move(bytes);
            made->key = keyedAt(made->bytes.data(), m_plain[p].index);
        }
        return keyedBefore(made->key, other) ? -1 : keyedBefore(other, made->key) ? 1 : 0;
    }

private:
    struct Made
    {
        std::vector<char> bytes;
        Keyed key;
    };
    const UCollator *m_collator;
    const std::vector<Keyed> &m_plain;
    const std::vector<QString> &m_texts;
    std::vector<std::unique_ptr<Made>> m_made;
    std::vector<uint8_t> m_one = std::vector<uint8_t>(256);
};

// The ranks of all texts from their plain keys and ICU's keys, each sorted:
// the two lists merged by ICU's keys where one of each meets. Long runs of
// one kind (Chinese names after Latin ones) cost a few comparisons.
std::vector<qint32> mergedRanks(const std::vector<Keyed> &plain, const std::vector<Keyed> &icu,
                                const std::vector<QString> &texts, const UCollator *collator)
{
    PlainIcuKeys cross(collator, plain, texts);
    std::vector<qint32> ranks(texts.size(), 0);
    qint32 rank = -1;
    // The last one placed: its kind and where it stands in its list.
    Kind lastKind = Plain;
    size_t last = SIZE_MAX;
    const auto place = [&](Kind kind, size_t at) {
        const std::vector<Keyed> &list = kind == Plain ? plain : icu;
        bool same = false;
        if (last != SIZE_MAX && kind == lastKind)
            same = sameKey(list[last], list[at]);
        else if (last != SIZE_MAX)
            same = kind == Plain ? cross.compare(at, icu[last]) == 0
                                 : cross.compare(last, icu[at]) == 0;
        rank += same ? 0 : 1;
        ranks[size_t(list[at].index)] = rank;
        lastKind = kind;
        last = at;
    };
    size_t p = 0;
    size_t k = 0;
    while (p < plain.size() && k < icu.size()) {
        const size_t plainEnd = firstFailing(
            p, plain.size(), [&](size_t at) { return cross.compare(at, icu[k]) <= 0; });
        for (; p < plainEnd; ++p)
            place(Plain, p);
        if (p == plain.size())
            break;
        // plain[p] comes after icu[k]: so do the ICU keys up to the first after it.
        const size_t icuEnd = firstFailing(
            k + 1, icu.size(), [&](size_t at) { return cross.compare(p, icu[at]) > 0; });
        for (; k < icuEnd; ++k)
            place(Icu, k);
    }
    for (; p < plain.size(); ++p)
        place(Plain, p);
    for (; k < icu.size(); ++k)
        place(Icu, k);
    return ranks;
}

std::vector<qint32> ranksOf(const std::vector<Keyed> &keys, size_t count)
{
    std::vector<qint32> ranks(count, 0);
    qint32 rank = 0;
    for (size_t j = 0; j < keys.size(); ++j) {
        if (j > 0 && !sameKey(keys[j - 1], keys[j]))
            ++rank;
        ranks[size_t(keys[j].index)] = rank;
    }
    return ranks;
}

std::vector<Keyed> merged(const std::vector<Keyed> &a, const std::vector<Keyed> &b)
{
    std::vector<Keyed> both(a.size() + b.size());
    std::merge(a.begin(), a.end(), b.begin(), b.end(), both.begin(), keyedBefore);
    return both;
}

constexpr size_t kPlainFrom = 4096;

const HPlainOrder &plainOrder()
{
    static const HPlainOrder made(icuCollator());
    return made;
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

UCollator *openIcuCollator()
{
    const QByteArray name = collator().locale().bcp47Name().replace('-', '_').toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UCollator *c = ucol_open(name.constData(), &status);
    ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(c, UCOL_STRENGTH, UCOL_DEFAULT_STRENGTH, &status);
    ucol_setAttribute(c, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(c);
        return nullptr;
    }
    return c;
}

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
    // Each half has its keys made and sorted apart, then merges order them:
    // the keys' bytes are in buffers per half, so the halves share no heap
    // work while they run.
    // Learning the plain names' order takes a few ms once per process: more
    // than ICU's keys of a short list.
    const HPlainOrder *plain = texts.size() >= kPlainFrom ? &plainOrder() : nullptr;
    Share shares[2];
    bool done[2] = {true, true};
    const auto half = [&](size_t from, size_t to) {
        const int h = from == 0 ? 0 : 1;
        done[h] = sortedKeys(plain, collators[h].get(), texts, from, to, stop, shares[h]);
    };
    if (twoThreads)
        inTwoHalves(texts.size(), half);
    else
        half(0, texts.size());
    if (!done[0] || !done[1])
        return {};
    const std::vector<Keyed> plainKeys = merged(shares[0].keys[Plain], shares[1].keys[Plain]);
    const std::vector<Keyed> icuKeys = merged(shares[0].keys[Icu], shares[1].keys[Icu]);
    if (plainKeys.empty() || icuKeys.empty())
        return ranksOf(plainKeys.empty() ? icuKeys : plainKeys, texts.size());
    return mergedRanks(plainKeys, icuKeys, texts, collators[0].get());
}

bool isPlain(const QString &text)
{
    std::vector<char> key;
    return plainOrder().appendKey(text, key);
}

} // namespace HNaturalOrder
