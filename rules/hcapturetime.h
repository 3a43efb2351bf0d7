#ifndef ZELVANE_RULES_HCAPTURETIME_H
#define ZELVANE_RULES_HCAPTURETIME_H

#include <QDateTime>
#include <QString>

// When the photo at `path` was taken, from its EXIF metadata: DateTimeOriginal,
// else DateTimeDigitized, else the image's DateTime, as the local time it says.
// Invalid for a file that is no image, has none of them or cannot be read; only
// the metadata at the start of the file is read.
QDateTime readCaptureTime(const QString &path);

#endif
