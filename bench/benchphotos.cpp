// The capture-time figure for the bench script: makes photos with EXIF times
// and times an Add Time rule that reads them against one that takes the
// modification time every entry has at hand.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <cstdio>

#include <exiv2/exiv2.hpp>

#include "bench/benchchain.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hprocess.h"
#include "rules/haddtimerule.h"

namespace {

const char kStamp[] = "2021:02:03 04:05:06";

// One camera-sized JPEG (noise does not compress, so the image data is large
// beside its header) with the stamp as its DateTimeOriginal.
QByteArray templatePhoto()
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    QRandomGenerator gen(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | (gen.generate() & 0x00ffffffu);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    auto photo = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(jpeg.constData()),
                                           long(jpeg.size()));
    photo->readMetadata();
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Zelvane";
    exif["Exif.Photo.DateTimeOriginal"] = kStamp;
    photo->setExifData(exif);
    photo->writeMetadata();
    Exiv2::BasicIo &io = photo->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf data = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char *>(data.pData_), int(data.size_));
}

int makePhotos(const QString &dir, int count)
{
    QByteArray photo = templatePhoto();
    const qsizetype stamp = photo.indexOf(kStamp);
    if (stamp < 0 || !QDir().mkpath(dir))
        return -1;
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        // A different time per photo, written where the stamp stands.
        const QByteArray time = QStringLiteral("2021:%1:%2 %3:%4:%5")
                                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .arg(i % 24, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0'))
                                    .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                    .toLatin1();
        photo.replace(stamp, time.size(), time);
        QFile file(dir + QStringLiteral("/IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
            return -1;
        bytes += photo.size();
    }
    std::printf("%d %.1f\n", count, bytes / 1048576.0);
    return 0;
}

int timeRule(const QString &dir, int repeat, int source)
{
    HAddTimeRule rule;
    rule.TimeSource = source;
    rule.TimeFormat = 7;
    return printRuleTime(dir, rule, repeat);
}

} // namespace

int main(int argc, char *argv[])
{
    // Writing a JPEG needs QImage and its plugin, not a display.
    QCoreApplication app(argc, argv);
    prepareProcess();
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.at(0) == QLatin1String("make"))
        return makePhotos(args.at(1), args.at(2).toInt()) == 0 ? 0 : 1;
    if (args.size() == 4 && args.at(0) == QLatin1String("time"))
        return timeRule(args.at(1), args.at(2).toInt(), args.at(3).toInt());
    std::fprintf(stderr, "usage: zelvane-bench-photos make DIR COUNT | time DIR REPEAT SOURCE\n");
    return 2;
}
