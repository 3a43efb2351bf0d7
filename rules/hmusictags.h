#ifndef ZELVANE_RULES_HMUSICTAGS_H
#define ZELVANE_RULES_HMUSICTAGS_H

#include <QString>

class HReadFile;

// The tags and the length of an audio file (MP3 with ID3v2 or ID3v1, FLAC,
// Ogg Vorbis, Opus, M4A...), read through TagLib from the file's headers. A
// value the file lacks is empty; a file TagLib cannot read lacks them all.
struct HMusicTags
{
    QString artist;
    QString album;
    QString title;
    QString track; // two digits at least: "03"
    QString year;
    QString duration; // minutes and seconds: "3-07"

    static HMusicTags read(HReadFile &file);
};

#endif
