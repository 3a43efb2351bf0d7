#include "rules/hcapturetime.h"

#include <QFile>

#include <exiv2/exiv2.hpp>

namespace {

QDateTime exifTime(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return QDateTime();
    // "YYYY:MM:DD HH:MM:SS"; cameras pad with blanks or NULs, or write zeros for unknown.
    const QString value = QString::fromStdString(it->toString()).trimmed();
    return QDateTime::fromString(value.left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

} // namespace

QDateTime readCaptureTime(const QString &path)
{
    // The library reports damaged files on stderr besides throwing; the throw is enough.
    static const bool muted = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        return true;
    }();
    Q_UNUSED(muted);

    try {
        // Reading the metadata walks the segments at the start of the file and stops
        // before the image data.
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        if (!image.get())
            return QDateTime();
        image->readMetadata();
        const Exiv2::ExifData &exif = image->exifData();
        for (const char *key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized",
                                "Exif.Image.DateTime"}) {
            const QDateTime time = exifTime(exif, key);
            if (time.isValid())
                return time;
        }
    } catch (...) {
        // Exiv2 throws on any file it cannot parse; such a file has no capture time.
    }
    return QDateTime();
}
