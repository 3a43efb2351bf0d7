#include "rules/hcapturetime.h"

#include <QImageReader>
#include <QRegularExpression>

#include <exiv2/exiv2.hpp>

#include <climits>
#include <functional>

#include "engine/system/hfilesystem.h"

namespace {

// Opens the image's metadata and hands its EXIF data to `read`; false when the
// file cannot be opened or parsed. The one place that calls exiv2.
bool withExif(HReadFile &file, const std::function<void(const Exiv2::ExifData &)> &read)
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
        // The file opened and checked, not whatever its path names by now.
        auto image = Exiv2::ImageFactory::open(file.libraryPath().toStdString());
        if (!image.get())
            return false;
        image->readMetadata();
        read(image->exifData());
        return true;
    } catch (...) {
        // Exiv2 throws on any file it cannot parse; such a file has no metadata.
    }
    return false;
}

QString exifText(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return QString();
    // Cameras pad with blanks or NULs.
    QString value = QString::fromStdString(it->toString());
    value.replace(QChar(0), QLatin1Char(' '));
    return value.trimmed();
}

long exifNumber(const Exiv2::ExifData &exif, const char *key)
{
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    return it == exif.end() || it->count() == 0 ? 0 : it->toLong();
}

QDateTime exifTime(const Exiv2::ExifData &exif, const char *key)
{
    // "YYYY:MM:DD HH:MM:SS"; zeros for unknown.
    return QDateTime::fromString(exifText(exif, key).left(19),
                                 QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

} // namespace

QDateTime readCaptureTime(HReadFile &file)
{
    QDateTime time;
    withExif(file, [&time](const Exiv2::ExifData &exif) {
        for (const char *key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized",
                                "Exif.Image.DateTime"}) {
            time = exifTime(exif, key);
            if (time.isValid())
                return;
        }
    });
    return time;
}

QString cameraName(const QString &make, const QString &model)
{
    // Makers write their company's full name ("NIKON CORPORATION"), which
    // would stand in front of every photo's name; the brand is its first word.
    static const QRegularExpression company(
        QStringLiteral("(?:[\\s,]+imaging)?(?:[\\s,]+(?:corporation|corp|co|ltd|limited|inc|"
                       "incorporated|company|gmbh|llc|plc)\\b\\.?)+[\\s,.]*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression separators(QStringLiteral("[\\s,]"));
    const QString brand = make.section(separators, 0, 0, QString::SectionSkipEmpty);
    if (brand.isEmpty() || model.startsWith(brand, Qt::CaseInsensitive))
        return model;
    QString shortMake = make;
    shortMake.remove(company);
    if (model.isEmpty())
        return shortMake;
    return shortMake + QLatin1Char(' ') + model;
}

QString readCamera(HReadFile &file)
{
    QString camera;
    withExif(file, [&camera](const Exiv2::ExifData &exif) {
        camera = cameraName(exifText(exif, "Exif.Image.Make"), exifText(exif, "Exif.Image.Model"));
    });
    return camera;
}

QSize readImageSize(HReadFile &file)
{
    QSize size;
    withExif(file, [&size](const Exiv2::ExifData &exif) {
        const long width = exifNumber(exif, "Exif.Photo.PixelXDimension");
        const long height = exifNumber(exif, "Exif.Photo.PixelYDimension");
        if (width > 0 && height > 0 && width <= INT_MAX && height <= INT_MAX)
            size = QSize(int(width), int(height));
    });
    if (size.isValid())
        return size;
    // Reads the header only; never decodes the pixels.
    QIODevice *device = file.device();
    if (!device || !device->seek(0))
        return QSize();
    QImageReader reader(device);
    return reader.size();
}
