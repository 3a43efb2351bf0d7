/*
 * Loads a checksummed table of readings into memory and finds the longest word, or else the single
 * character, at a place in a text. load() verifies the file and passes its rows to takeRow(),
 * which stores characters at once but words only as offsets; the word map is built last. match()
 * then only reads these containers. shared() hands out one table for the process, loaded on first
 * demand, until setSearchPaths() drops it. A Match points into the table, so it must not outlive
 * it or a reload.
 */
#include "rules/hpinyintable.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

#include "rules/hcharindex.h"

namespace {

struct Shared
{
    QStringList paths; // set by tests
    // Set by the first attempt even if it fails, so a missing table costs one search and not one
    // per call.
    bool tried = false;
    std::unique_ptr<HPinyinTable> table;
};

Shared &sharedState()
{
    static Shared state;
    return state;
}

// Lower-case ASCII letters and a tone digit, as the spelling of the rule expects.
bool isSyllable(QStringView s)
{
    // The length check comes first because back() needs a non-empty view. "hang2" passes; "2",
    // "hang" and "hang6" do not.
    if (s.size() < 2 || s.back() < QLatin1Char('1') || s.back() > QLatin1Char('5'))
        return false;
    return std::all_of(s.cbegin(), s.cend() - 1,
                       [](QChar c) { return c >= QLatin1Char('a') && c <= QLatin1Char('z'); });
}

// The header names the version, the number of lines below it and their
// SHA-256: a table cut short or changed is no table. Version 1 has no
// customary column; its rows read as before.
bool bodyMatches(QByteArrayView header, QByteArrayView body)
{
    const QList<QByteArray> fields = header.toByteArray().split(' ');
    if (fields.size() != 4 || fields.at(0) != "zelvane-pinyin" ||
        (fields.at(1) != "1" && fields.at(1) != "2"))
        return false;
    bool ok = false;
    const qsizetype lines = fields.at(2).toLongLong(&ok);
    // Counting newlines gives the number of lines only if the last one is ended too. Lines
    // starting with # count here, although load() skips them later.
    if (!ok || lines != body.count('\n') || !body.endsWith('\n'))
        return false;
    // toHex() writes lower-case digits, so the header's digest must be lower-case as well.
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() == fields.at(3);
}

} // namespace

quint16 HPinyinTable::syllableId(const QString &numbered)
{
    const auto it = m_syllableIds.constFind(numbered);
    if (it != m_syllableIds.cend())
        return *it;
    // Ids are indexes into m_syllables in order of first appearance, so syllable() is a plain list
    // access. The list must only grow while ids are in use.
    const auto id = quint16(m_syllables.size());
    m_syllables.append(numbered);
    m_syllableIds.insert(numbered, id);
    return id;
}

void HPinyinTable::clear()
{
    m_syllables.clear();
    m_syllableIds.clear();
    m_chars.clear();
    // The keys of this map are views into m_wordText, so it is emptied before that text.
    m_words.clear();
    m_wordText.clear();
    m_readings.clear();
    m_longest.clear();
}

bool HPinyinTable::load(const QString &fileName)
{
    clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    const qsizetype headerEnd = bytes.indexOf('\n');
    if (headerEnd < 0 ||
        !bodyMatches(bytes.left(headerEnd), QByteArrayView(bytes).sliced(headerEnd + 1)))
        return false;
    const QString text = QString::fromUtf8(QByteArrayView(bytes).sliced(headerEnd + 1));
    const QStringView all(text);

    std::vector<PendingWord> words;
    qsizetype at = 0;
    while (at < all.size()) {
        qsizetype end = all.indexOf(QLatin1Char('\n'), at);
        if (end < 0)
            end = all.size();
        const QStringView line = all.mid(at, end - at);
        at = end + 1;
        if (!line.startsWith(QLatin1Char('#')))
            takeRow(line, words);
    }
    // Words alone make no table: isEmpty() looks at the characters only, so such a file is refused
    // and its words are dropped.
    if (m_chars.isEmpty()) {
        clear();
        return false;
    }
    // Only now: the views point into text that no longer grows.
    m_words.reserve(words.size());
    // emplace() keeps the first of two rows for the same word, whereas a repeated character in
    // takeRow() takes its last row.
    for (const PendingWord &w : words)
        m_words.emplace(std::u16string_view(m_wordText).substr(w.offset, w.units), w.reading);
    return true;
}

void HPinyinTable::takeRow(QStringView line, std::vector<PendingWord> &words)
{
    const QList<QStringView> columns = line.split(QLatin1Char('\t'));
    const QStringView key = columns.first();
    if (columns.size() < 2 || key.isEmpty())
        return;
    const QList<QStringView> syllables = columns.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QList<uint> codePoints = key.toUcs4();
    // One syllable per code point, not per UTF-16 unit: match() derives its count from the
    // characters and reads that many ids. A row that breaks this is skipped and the rest of the
    // table still loads.
    if (syllables.size() != codePoints.size() ||
        !std::all_of(syllables.cbegin(), syllables.cend(), isSyllable))
        return;
    if (codePoints.size() == 1) {
        // A lone character is read as its customary reading where the row has one.
        const QStringView reading =
            columns.size() > 2 && isSyllable(columns.at(2)) ? columns.at(2) : syllables.first();
        m_chars.insert(char32_t(codePoints.first()), syllableId(reading.toString()));
        return;
    }
    // Both starting points are taken before the appends below move the ends. Offsets stay right
    // when m_wordText reallocates; views would not.
    words.push_back({m_wordText.size(), size_t(key.size()), quint32(m_readings.size())});
    m_wordText.append(reinterpret_cast<const char16_t *>(key.utf16()), size_t(key.size()));
    for (const QStringView s : syllables)
        m_readings.push_back(syllableId(s.toString()));
    // A new entry starts at 0. A word that begins with a surrogate pair is filed under its high
    // surrogate, which many characters share, so this is an upper bound for the search and no
    // promise of a match.
    quint8 &longest = m_longest[char16_t(key.front().unicode())];
    longest = quint8(std::min<qsizetype>(255, std::max<qsizetype>(longest, key.size())));
}

// `at` must lie inside the text, since its unit is read unchecked.
HPinyinTable::Match HPinyinTable::match(const QString &text, qsizetype at) const
{
    Match found;
    const auto longest = m_longest.constFind(char16_t(text.at(at).unicode()));
    if (longest != m_longest.cend()) {
        const std::u16string_view rest(reinterpret_cast<const char16_t *>(text.utf16()) + at,
                                       size_t(text.size() - at));
        // Tries the longest candidate first, so a word wins over a shorter one it begins with.
        // Words have at least two characters and so two units; below that only the character map
        // can answer.
        for (size_t units = std::min(size_t(*longest), rest.size()); units >= 2; --units) {
            const auto word = m_words.find(rest.substr(0, units));
            if (word == m_words.end())
                continue;
            found.units = qsizetype(units);
            found.syllables = m_readings.data() + word->second;
            // One syllable per character: a pair is one.
            found.count = int(std::count_if(rest.begin(), rest.begin() + units,
                                            [](char16_t u) { return !QChar::isLowSurrogate(u); }));
            return found;
        }
    }
    const auto ch = m_chars.constFind(HCharIndex::codePoint(text, at));
    if (ch != m_chars.cend()) {
        found.units = HCharIndex::length(text, at);
        found.syllables = &ch.value();
        found.count = 1;
    }
    return found;
}

QStringList HPinyinTable::searchPaths()
{
    const QStringList &chosen = sharedState().paths;
    if (!chosen.isEmpty())
        return chosen;
    const QString name = QLatin1String("zelvane/") + QLatin1String(fileName());
    // The program's folder is known only once there is an application object. A program in
    // /opt/z/bin gives /opt/z/share/zelvane/pinyin.tab.
    QStringList paths;
    if (QCoreApplication::instance())
        paths << QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                 QLatin1String("/../share/") + name);
#ifdef ZELVANE_BUILD_DATA_DIR
    paths << QStringLiteral(ZELVANE_BUILD_DATA_DIR "/") + QLatin1String(fileName());
#endif
    paths << QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, name);
    return paths;
}

// Pointers handed out by shared() dangle after this, so no rule may still be using the table.
void HPinyinTable::setSearchPaths(const QStringList &files)
{
    Shared &state = sharedState();
    state.paths = files;
    state.tried = false;
    state.table.reset();
}

const HPinyinTable *HPinyinTable::shared()
{
    // Asked for by the window's thread (a rule's description) and a preview's
    // thread at once: one of them loads it, the other waits for it.
    static QMutex guard;
    const QMutexLocker lock(&guard);
    Shared &state = sharedState();
    if (!state.tried) {
        state.tried = true;
        auto table = std::make_unique<HPinyinTable>();
        const QStringList paths = searchPaths();
        for (const QString &path : paths) {
            // load() empties the table first, so a rejected file leaves nothing behind for the
            // next path.
            if (table->load(path)) {
                state.table = std::move(table);
                break;
            }
        }
    }
    return state.table.get();
}
