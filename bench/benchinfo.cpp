// The Add Info figures for the bench script: makes 1,000 tagged MP3 files (the
// streams built as the tests build them, the tags written by TagLib) and 1,000
// files of 1 MiB, and times the Add Info rule over them: the artist read from
// each tag, and the content hash of each file, against the folder's name that
// needs no file opened.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "bench/benchchain.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hprocess.h"
#include "rules/haddinforule.h"
#include "tests/audiofiles.h"

namespace {

int makeSongs(const QString &dir, int count)
{
    if (!QDir().mkpath(dir))
        return -1;
    const QByteArray stream = AudioFiles::mp3(187);
    for (int i = 0; i < count; ++i) {
        const QString path = dir + QStringLiteral("/track%1.mp3").arg(i, 4, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(stream) != stream.size())
            return -1;
        file.close();
        const QMap<QString, QString> tags = {
            {QStringLiteral("artist"), QStringLiteral("艺术家 %1").arg(i % 37)},
            {QStringLiteral("album"), QStringLiteral("专辑 %1").arg(i % 11)},
            {QStringLiteral("title"), QStringLiteral("歌曲 %1").arg(i)},
            {QStringLiteral("track"), QString::number(1 + i % 20)}};
        if (!AudioFiles::writeTags(path, tags))
            return -1;
    }
    std::printf("%d %.1f\n", count, count * (stream.size() + 1024) / 1048576.0);
    return 0;
}

int makeBlobs(const QString &dir, int count)
{
    if (!QDir().mkpath(dir))
        return -1;
    BenchRandom random;
    QByteArray blob(1 << 20, '\0');
    for (int i = 0; i < count; ++i) {
        // Each file its own content, so that no hash is a copy of another.
        for (int k = 0; k < 64; ++k)
            blob[random.next(quint32(blob.size()))] = char(random.next(256));
        QFile file(dir + QStringLiteral("/blob%1.bin").arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(blob) != blob.size())
            return -1;
    }
    std::printf("%d %.1f\n", count, count * blob.size() / 1048576.0);
    return 0;
}

int timeRule(const QString &dir, int repeat, int source)
{
    HAddInfoRule rule;
    rule.Source = source;
    rule.Position = 0;
    return printRuleTime(dir, rule, repeat);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    prepareProcess();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("songs"))
        return makeSongs(args.at(1), args.at(2).toInt()) == 0 ? 0 : 1;
    if (args.size() == 3 && args.at(0) == QLatin1String("blobs"))
        return makeBlobs(args.at(1), args.at(2).toInt()) == 0 ? 0 : 1;
    if (args.size() == 4 && args.at(0) == QLatin1String("time"))
        return timeRule(args.at(1), args.at(2).toInt(), args.at(3).toInt());
    std::fprintf(
        stderr,
        "usage: zelvane-bench-info songs DIR COUNT | blobs DIR COUNT | time DIR REPEAT SOURCE\n");
    return 2;
}
