#ifndef ZELVANE_RULES_HCAPTURETIME_H
#define ZELVANE_RULES_HCAPTURETIME_H

#include <QDateTime>
#include <QSize>
#include <QString>

class HReadFile;

// What a photo's EXIF metadata tells, read through exiv2. Only the metadata at
// the start of the file is read; a file that is no image, lacks the tag or
// cannot be read gives an invalid or empty value (exiv2's exceptions are caught).

// When the photo at `path` was taken: DateTimeOriginal, else DateTimeDigitized,
// else the image's DateTime, as the local time it says.
QDateTime readCaptureTime(HReadFile &file);

// The camera: Make and Model as cameraName joins them.
QString readCamera(HReadFile &file);

// The make left out when the model starts with its first word (most cameras
// repeat it there: "Canon EOS 80D"), else the make without a company suffix
// ("OLYMPUS IMAGING CORP." gives "OLYMPUS") before the model.
QString cameraName(const QString &make, const QString &model);

// The size of the image: the EXIF pixel dimensions, else what the image header
// says (Qt's image reader, which reads the header only).
QSize readImageSize(HReadFile &file);

#endif
