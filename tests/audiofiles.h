#ifndef ZELVANE_TESTS_AUDIOFILES_H
#define ZELVANE_TESTS_AUDIOFILES_H

#include <QByteArray>
#include <QMap>
#include <QString>

// Minimal audio streams built byte by byte, so that tests need no sample files:
// each is of the length asked for, as its headers tell it, and carries no tags.
namespace AudioFiles {

// MPEG-1 Layer III, 32 kbit/s, 44.1 kHz mono: frames of silence (26 ms each),
// as many as make `seconds`.
QByteArray mp3(int seconds);
// fLaC, STREAMINFO (44.1 kHz mono 16 bit, `seconds` worth of samples) and one
// encoded frame of a constant subframe.
QByteArray flac(int seconds);
// Three Ogg pages: the Vorbis identification header, the comment and setup
// headers, and a last page whose granule position makes `seconds`.
QByteArray oggVorbis(int seconds);

// Writes the tags with TagLib: keys artist, album, title, track, year. With
// `id3v1Only` an MP3 gets an ID3v1 tag alone. False when TagLib refuses.
bool writeTags(const QString &path, const QMap<QString, QString> &tags, bool id3v1Only = false);

} // namespace AudioFiles

#endif
