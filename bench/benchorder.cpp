// The natural order's ranking of every file name below a directory, as the
// list's order after a search ranks them, against ranking each name by ICU's
// sort key (what it did before plain names got keys of their own).
// Usage: zelvane-bench-order DIR, or zelvane-bench-order config DIR FILE (a
// configuration without rules on DIR, for zelvane-cli's preview).
// Prints: ms of rankTexts on two threads, on one thread, ms of ICU's keys for
// every name on one thread, the share of plain names.
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unicode/ucol.h>

#include "engine/chain/hconfigfile.h"
#include "engine/record/hnaturalorder.h"
#include "engine/system/hprocess.h"

namespace {


// Every name's ICU key in one buffer, sorted, then dense ranks.
std::vector<qint32> rankByIcuKeys(UCollator *collator, const std::vector<QString> &texts)
{
    std::vector<char> bytes;
    std::vector<size_t> start;
    uint8_t one[1024];
    for (const QString &text : texts) {
        const int length = ucol_getSortKey(collator, reinterpret_cast<const UChar *>(text.utf16()),
                                           int(text.size()), one, int(sizeof one));
        start.push_back(bytes.size());
        bytes.insert(bytes.end(), one, one + qBound(1, length, int(sizeof one)));
        bytes.back() = 0;
    }
    std::vector<qint32> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qint32(i);
    const auto key = [&](qint32 i) {
        return bytes.data() + start[size_t(i)];
    };
    std::sort(order.begin(), order.end(),
              [&](qint32 a, qint32 b) { return std::strcmp(key(a), key(b)) < 0; });
    std::vector<qint32> ranks(texts.size(), 0);
    qint32 rank = 0;
    for (size_t k = 1; k < order.size(); ++k) {
        rank += std::strcmp(key(order[k - 1]), key(order[k])) != 0;
        ranks[size_t(order[k])] = rank;
    }
    return ranks;
}

template <typename Work> double timed(const Work &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    prepareProcess();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("config")) {
        HSearchSettings settings;
        settings.topPath = args.at(2);
        return HConfigFile::write(args.at(3), settings, {}) ? 0 : 1;
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: zelvane-bench-order DIR | config DIR FILE\n");
        return 2;
    }
    std::vector<QString> names;
    QDirIterator it(app.arguments().at(1), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        names.push_back(it.fileName());
    }
    // The collator and the plain names' places are learnt once per process,
    // before the list is ranked; not timed, as in a search.
    HNaturalOrder::rankTexts({QStringLiteral("a"), QStringLiteral("b")});
    UCollator *collator = HNaturalOrder::openIcuCollator();
    std::vector<qint32> two;
    std::vector<qint32> one;
    std::vector<qint32> reference;
    const double twoMs = timed([&] { two = HNaturalOrder::rankTexts(names, {}, true); });
    const double oneMs = timed([&] { one = HNaturalOrder::rankTexts(names); });
    const double icuMs = timed([&] { reference = rankByIcuKeys(collator, names); });
    if (two != reference || one != reference) {
        std::fprintf(stderr, "zelvane-bench-order: the ranks differ from ICU's keys\n");
        return 1;
    }
    const auto plain = std::count_if(names.begin(), names.end(), HNaturalOrder::isPlain);
    std::printf("%.1f %.1f %.1f %.0f%%\n", twoMs, oneMs, icuMs,
                names.empty() ? 0.0 : 100.0 * double(plain) / double(names.size()));
    ucol_close(collator);
    return 0;
}
