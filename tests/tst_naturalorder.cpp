// The ranks of the natural order: plain names (printable ASCII) ranked by keys
// of their own, the others by ICU's, the two merged; every rank must be what
// the collator itself says, on one thread and on two.
#include <QCollator>
#include <QCollatorSortKey>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>

#include <unicode/ucol.h>

#include "engine/record/hnaturalorder.h"
#include "engine/record/hplainorder.h"

namespace {

// Dense ranks by the collator's own sort keys, the expected answer: the
// order the list has always shown. (QCollator::compare differs from its keys
// where a run of ASCII digits goes on in full-width ones, as ICU's does.)
std::vector<qint32> collatorRanks(const std::vector<QString> &texts)
{
    const QCollator &collator = HNaturalOrder::collator();
    std::vector<QCollatorSortKey> keys;
    for (const QString &text : texts)
        keys.push_back(collator.sortKey(text));
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<qint32> ranks(texts.size(), 0);
    qint32 rank = 0;
    for (size_t k = 1; k < order.size(); ++k) {
        if (keys[order[k - 1]].compare(keys[order[k]]) != 0)
            ++rank;
        ranks[order[k]] = rank;
    }
    return ranks;
}

// The first text whose rank differs from the collator's, and its neighbours
// in the collator's order, for a message that shows the pair at fault.
QString firstDifference(const std::vector<QString> &texts, const std::vector<qint32> &got,
                        const std::vector<qint32> &want)
{
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return want[a] < want[b]; });
    const auto shown = [&](size_t i) {
        QString text;
        for (const QChar c : texts[i].left(40))
            text += c.unicode() < 0x20
                        ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                        : QString(c);
        return QStringLiteral("\"%1\" (rank %2, wanted %3)").arg(text).arg(got[i]).arg(want[i]);
    };
    for (size_t k = 1; k < order.size(); ++k) {
        const size_t a = order[k - 1];
        const size_t b = order[k];
        if ((got[a] < got[b]) != (want[a] < want[b]) || (got[a] == got[b]) != (want[a] == want[b]))
            return shown(a) + QStringLiteral(" then ") + shown(b);
    }
    return {};
}

// Names of every kind the order must hold: Chinese, mixed, leading zeros,
// digit runs beyond 64 bits and beyond ICU's 254 digits, letter case,
// punctuation, spaces, accents, full-width digits, control characters.
QString randomName(QRandomGenerator &random)
{
    static const QStringList pieces{QStringLiteral("a"),
                                    QStringLiteral("A"),
                                    QStringLiteral("b"),
                                    QStringLiteral("B"),
                                    QStringLiteral("img"),
                                    QStringLiteral("IMG"),
                                    QStringLiteral("Img"),
                                    QStringLiteral("z"),
                                    QStringLiteral("Z"),
                                    QStringLiteral("0"),
                                    QStringLiteral("1"),
                                    QStringLiteral("9"),
                                    QStringLiteral("00"),
                                    QStringLiteral("01"),
                                    QStringLiteral("007"),
                                    QStringLiteral("10"),
                                    QStringLiteral("12345678901234567890123"),
                                    QStringLiteral("18446744073709551616"),
                                    QStringLiteral("000018446744073709551615"),
                                    QString(260, QLatin1Char('7')),
                                    QStringLiteral("_"),
                                    QStringLiteral("-"),
                                    QStringLiteral(" "),
                                    QStringLiteral("  "),
                                    QStringLiteral("."),
                                    QStringLiteral(".jpg"),
                                    QStringLiteral(".JPG"),
                                    QStringLiteral("~"),
                                    QStringLiteral("("),
                                    QStringLiteral(")"),
                                    QStringLiteral("#"),
                                    QStringLiteral("'"),
                                    QStringLiteral("+"),
                                    QStringLiteral("="),
                                    QStringLiteral("@"),
                                    QStringLiteral("^"),
                                    QStringLiteral("会议纪要"),
                                    QStringLiteral("歌曲"),
                                    QStringLiteral("张"),
                                    QStringLiteral("張"),
                                    QStringLiteral("é"),
                                    QStringLiteral("e\u0301"),
                                    QStringLiteral("Ä"),
                                    QStringLiteral("ß"),
                                    QStringLiteral("１２"),
                                    QStringLiteral("\u0001"),
                                    QStringLiteral("\t"),
                                    QStringLiteral("\U0001F600")};
    // Never empty, as no file's name is: QCollator puts an empty text first
    // before asking ICU, which holds a text of ignorable characters equal to it.
    QString name;
    const int count = 1 + random.bounded(6);
    for (int k = 0; k < count; ++k) {
        // Mostly ASCII, so that most names are plain and meet ICU's in the merge.
        const int choice =
            random.bounded(100) < 85 ? random.bounded(36) : random.bounded(int(pieces.size()));
        name += pieces.at(choice);
    }
    return name;
}

} // namespace

class TestNaturalOrder : public QObject
{
    Q_OBJECT

private slots:
    void pairs_data();
    void pairs();
    void randomNames();
    void realNames();
    void tailorings_data();
    void tailorings();
};

void TestNaturalOrder::pairs_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("plain");
    const auto row = [](const char *fault, const QString &a, const QString &b, bool plain) {
        QTest::newRow(fault) << a << b << plain;
    };
    row("digit runs compared as text: 2 after 10", QStringLiteral("IMG_2.jpg"),
        QStringLiteral("IMG_10.jpg"), true);
    row("leading zeros counted: 01 apart from 1", QStringLiteral("IMG_01.jpg"),
        QStringLiteral("IMG_1.jpg"), true);
    row("zero runs of different lengths apart", QStringLiteral("a00"), QStringLiteral("a0"), true);
    row("zero taken for no number", QStringLiteral("a0"), QStringLiteral("a"), true);
    row("case before the letters: B before a", QStringLiteral("B"), QStringLiteral("a"), true);
    row("case at the first letter not the first difference", QStringLiteral("aB"),
        QStringLiteral("Ab"), true);
    row("names equal but for case ranked equal", QStringLiteral("Readme"), QStringLiteral("README"),
        true);
    row("case weighed before a later letter", QStringLiteral("Ab"), QStringLiteral("ac"), true);
    row("punctuation after letters", QStringLiteral("a-b"), QStringLiteral("ab"), true);
    row("space against underscore", QStringLiteral("a b"), QStringLiteral("a_b"), true);
    row("punctuation against digits", QStringLiteral("a.1"), QStringLiteral("a1"), true);
    row("a number against a letter", QStringLiteral("a1"), QStringLiteral("aa"), true);
    row("a shorter name not first", QStringLiteral("abc"), QStringLiteral("ab"), true);
    row("numbers beyond 64 bits wrapped", QStringLiteral("v18446744073709551616"),
        QStringLiteral("v18446744073709551615"), true);
    row("long numbers with leading zeros by length", QStringLiteral("v00099999999999999999999"),
        QStringLiteral("v100000000000000000000"), true);
    row("runs beyond 254 digits", QString(300, QLatin1Char('9')), QString(255, QLatin1Char('9')),
        false);
    row("Chinese against ASCII", QStringLiteral("会议纪要 12.pdf"),
        QStringLiteral("Rechnung 12.pdf"), false);
    row("accent ignored at the first level", QStringLiteral("résumé"), QStringLiteral("resumes"),
        false);
    row("control character ignored", QStringLiteral("a\u0001b"), QStringLiteral("ab"), false);
    row("full-width digits as a number", QStringLiteral("x１２"), QStringLiteral("x3"), false);
    row("a plain name met by ICU's comparison, not its keys", QStringLiteral("x1１"),
        QStringLiteral("x1b"), false);
}

// Each pair alone (two plain names meet in the plain keys) and among Chinese
// names (they meet the others in the merge): the collator's answer both ways.
void TestNaturalOrder::pairs()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, plain);
    QCOMPARE(HNaturalOrder::isPlain(a) && HNaturalOrder::isPlain(b), plain);
    // Long enough for the plain names' own keys; a short list gets ICU's.
    std::vector<QString> alone;
    for (int i = 0; i < 2500; ++i)
        alone.insert(alone.end(), {a, b});
    QCOMPARE(HNaturalOrder::rankTexts(alone), collatorRanks(alone));
    alone.resize(2);
    QCOMPARE(HNaturalOrder::rankTexts(alone), collatorRanks(alone));
    std::vector<QString> mixed;
    for (int i = 0; i < 1000; ++i) {
        mixed.insert(mixed.end(), {QStringLiteral("张三"), a, QStringLiteral("ab 会"), b,
                                   QStringLiteral("IMG_5"), QStringLiteral("1 会议")});
    }
    QCOMPARE(HNaturalOrder::rankTexts(mixed), collatorRanks(mixed));
}

// Random names, many repeated, long enough for two threads: every rank as the
// collator gives it, the same on one thread and on two.
void TestNaturalOrder::randomNames()
{
    QRandomGenerator random(38);
    std::vector<QString> texts;
    for (int i = 0; i < 30000; ++i) {
        if (i > 0 && random.bounded(8) == 0)
            texts.push_back(texts[size_t(random.bounded(i))]);
        else
            texts.push_back(randomName(random));
    }
    const auto plain = std::count_if(texts.begin(), texts.end(), HNaturalOrder::isPlain);
    QVERIFY2(plain > 10000 && plain < 29000, "both kinds of names must meet in the merge");
    const std::vector<qint32> want = collatorRanks(texts);
    const std::vector<qint32> one = HNaturalOrder::rankTexts(texts);
    QVERIFY2(one == want, qPrintable(firstDifference(texts, one, want)));
    const std::vector<qint32> two = HNaturalOrder::rankTexts(texts, {}, true);
    QVERIFY2(two == want, qPrintable(firstDifference(texts, two, want)));
}

// Names as cameras, scanners, music and office folders make them.
void TestNaturalOrder::realNames()
{
    std::vector<QString> texts;
    const QStringList words{QStringLiteral("会议纪要"),   QStringLiteral("Rechnung"),
                            QStringLiteral("报价单"),     QStringLiteral("Angebot"),
                            QStringLiteral("張三的簡歷"), QStringLiteral("Résumé")};
    for (int i = 0; i < 24000; ++i) {
        switch (i % 8) {
        case 0:
            texts.push_back(
                QStringLiteral("IMG_2019%1_%2.jpg").arg(i % 1231, 4, 10, QLatin1Char('0')).arg(i));
            break;
        case 1:
            texts.push_back(QStringLiteral("DSC%1.JPG").arg(i % 9973, 5, 10, QLatin1Char('0')));
            break;
        case 2:
            texts.push_back(QStringLiteral("%1 2019-%2 Nr %3.pdf")
                                .arg(words.at(i % 6))
                                .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                                .arg(i % 97));
            break;
        case 3:
            texts.push_back(QStringLiteral("%1 - Track %2 - 歌曲 %3.mp3")
                                .arg(i % 20 + 1, 2, 10, QLatin1Char('0'))
                                .arg(i % 13)
                                .arg(i % 1000));
            break;
        case 4:
            texts.push_back(QStringLiteral("Scan (%1).PDF").arg(i % 300));
            break;
        case 5:
            texts.push_back(QStringLiteral("scan (%1).pdf").arg(i % 301));
            break;
        case 6:
            texts.push_back(
                QStringLiteral("v1.%1.%2-rc%3.tar.gz").arg(i % 11).arg(i % 23).arg(i % 3));
            break;
        default:
            texts.push_back(QStringLiteral("%1 %2")
                                .arg(i % 5 ? QStringLiteral("photo") : QStringLiteral("Photo"))
                                .arg(i % 1000, i % 3 + 1, 10, QLatin1Char('0')));
        }
    }
    const std::vector<qint32> want = collatorRanks(texts);
    const std::vector<qint32> two = HNaturalOrder::rankTexts(texts, {}, true);
    QVERIFY2(two == want, qPrintable(firstDifference(texts, two, want)));
    QCOMPARE(HNaturalOrder::rankTexts(texts), want);
}

void TestNaturalOrder::tailorings_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("usable");
    QTest::newRow("Chinese: Han reordered, Latin as the root has it") << "zh_CN" << true;
    QTest::newRow("English: no tailoring") << "en_US" << true;
    QTest::newRow("Turkish: dotless i between h and i, I its capital") << "tr_TR" << true;
    QTest::newRow("Swedish: letters after z, none of them ASCII") << "sv_SE" << true;
    QTest::newRow("Czech: ch one letter after h, a contraction") << "cs_CZ" << false;
    QTest::newRow("Danish: aa one letter after z, upper case first") << "da_DK" << false;
    QTest::newRow("Hungarian: cs, dzs, ccs contractions") << "hu_HU" << false;
    QTest::newRow("Welsh: ch, dd, ng contractions") << "cy_GB" << false;
    QTest::newRow("Canadian French: accents weighed from the end") << "fr_CA" << false;
}

// The places learnt from other collators: where a tailoring makes a pair of
// ASCII characters one letter, or weighs accents from the end, no name may be
// plain; elsewhere the plain keys must order random names as ICU's keys do.
void TestNaturalOrder::tailorings()
{
    QFETCH(QString, locale);
    QFETCH(bool, usable);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCollator, void (*)(UCollator *)> collator(
        ucol_open(locale.toLatin1().constData(), &status), ucol_close);
    ucol_setAttribute(collator.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    QVERIFY(U_SUCCESS(status));
    const HPlainOrder plain(collator.get());
    QCOMPARE(plain.usable(), usable);
    if (!usable)
        return;
    static const char alphabet[] = " -_.~(aAbBcChHiIyYzZ0123456789";
    QRandomGenerator random(38);
    std::vector<std::vector<char>> keys;
    std::vector<std::vector<uint8_t>> icuKeys;
    std::vector<QString> texts;
    for (int i = 0; i < 4000; ++i) {
        QString text;
        for (int k = random.bounded(1, 9); k > 0; --k)
            text += QLatin1Char(alphabet[random.bounded(int(sizeof alphabet) - 1)]);
        texts.push_back(text);
        keys.emplace_back();
        QVERIFY(plain.appendKey(text, keys.back()));
        icuKeys.emplace_back(512);
        ucol_getSortKey(collator.get(), QStringView(text).utf16(), int(text.size()),
                        icuKeys.back().data(), 512);
    }
    // Sorted by the plain keys, each neighbour must stand as ICU's keys say:
    // then the two orders agree on every pair.
    std::vector<size_t> order(texts.size());
    std::iota(order.begin(), order.end(), size_t(0));
    const auto plainKey = [&](size_t i) {
        return keys[i].data();
    };
    const auto icuKey = [&](size_t i) {
        return reinterpret_cast<const char *>(icuKeys[i].data());
    };
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return std::strcmp(plainKey(a), plainKey(b)) < 0; });
    const auto sign = [](int v) {
        return (v > 0) - (v < 0);
    };
    for (size_t k = 1; k < order.size(); ++k) {
        const size_t a = order[k - 1];
        const size_t b = order[k];
        QVERIFY2(sign(std::strcmp(plainKey(a), plainKey(b))) ==
                     sign(std::strcmp(icuKey(a), icuKey(b))),
                 qPrintable(texts[a] + QStringLiteral(" | ") + texts[b]));
    }
}

QTEST_GUILESS_MAIN(TestNaturalOrder)
#include "tst_naturalorder.moc"
