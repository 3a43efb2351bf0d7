/*
 * Builds short MP3, FLAC and Ogg Vorbis streams in memory and writes tags into existing files
 * through TagLib. The length asked for becomes a number of frames in MP3, a sample count in the
 * FLAC header and a granule position in Ogg. Checksums are taken over bytes already assembled, so
 * the order of the appends matters. The builders only return bytes; a caller has to put them on
 * disk before writeTags() can open them by path.
 */
#include "tests/audiofiles.h"

#include <QFile>
#include <QtEndian>

#include <taglib/fileref.h>
#include <taglib/id3v1tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

namespace {

// Used for the FLAC and Ogg headers and their sample counts, which must agree. mp3() does not read
// it: its header bytes and frame length carry the rate themselves.
constexpr quint32 kRate = 44100;

void appendLE32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// FLAC's frame header check: CRC-8, polynomial x^8 + x^2 + x + 1.
quint8 crc8(const QByteArray &data)
{
    quint8 crc = 0;
    for (const char c : data) {
        crc ^= quint8(c);
        // The cast cuts the register back to 8 bits: 0x80 shifts to 0x100, the XOR gives 0x107,
        // and 0x07 stays.
        for (int i = 0; i < 8; ++i)
            crc = quint8(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

// FLAC's frame check: CRC-16, polynomial x^16 + x^15 + x^2 + 1.
quint16 crc16(const QByteArray &data)
{
    quint16 crc = 0;
    for (const char c : data) {
        crc ^= quint16(quint8(c) << 8);
        for (int i = 0; i < 8; ++i)
            crc = quint16(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

// Ogg's page check: CRC-32, polynomial 0x04c11db7, not reflected, starting at 0.
quint32 oggCrc(const QByteArray &data)
{
    quint32 crc = 0;
    for (const char c : data) {
        crc ^= quint32(quint8(c)) << 24;
        for (int i = 0; i < 8; ++i)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

QByteArray oggPage(quint8 flags, quint64 granule, quint32 sequence,
                   const QList<QByteArray> &packets)
{
    QByteArray lacing;
    QByteArray body;
    for (const QByteArray &packet : packets) {
        qsizetype left = packet.size();
        while (left >= 255) {
            lacing.append(char(255));
            left -= 255;
        }
        // A value below 255 ends a packet, so this byte is needed even when it is 0: 300 bytes are
        // laced as 255, 45 and 255 bytes as 255, 0.
        lacing.append(char(left));
        body += packet;
    }
    QByteArray page("OggS", 4);
    page.append(char(0)); // version
    page.append(char(flags));
    char granuleBytes[8];
    qToLittleEndian(granule, granuleBytes);
    page.append(granuleBytes, 8);
    appendLE32(page, 0x5a454c56); // serial number
    appendLE32(page, sequence);
    appendLE32(page, 0); // checksum, filled below
    // The count is a single byte, so the packets of one page may take at most 255 lacing values.
    page.append(char(lacing.size()));
    page += lacing + body;
    char crcBytes[4];
    qToLittleEndian(oggCrc(page), crcBytes);
    // The checksum is computed with its own field at zero, then put at offset 22: 4 + 1 + 1 + 8 +
    // 4 + 4 bytes come before it.
    page.replace(22, 4, QByteArray(crcBytes, 4));
    return page;
}

TagLib::String toTag(const QString &text)
{
    // The encoding is named because TagLib takes a char string as Latin-1 by default.
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

} // namespace

QByteArray AudioFiles::mp3(int seconds)
{
    // 144 * 32000 / 44100 bytes a frame, no padding: 1152 samples, 26 ms at this rate.
    const QByteArray header("\xff\xfb\x10\xc0", 4);
    QByteArray frame = header + QByteArray(104 - 4, '\0');
    // Rounds up: 1 second gives 1025 / 26 = 39 frames, slightly more than a second; 0 gives an
    // empty stream.
    const int frames = (seconds * 1000 + 25) / 26;
    return frame.repeated(frames);
}

QByteArray AudioFiles::flac(int seconds)
{
    QByteArray out("fLaC", 4);
    // The last metadata block, STREAMINFO, 34 bytes.
    out.append("\x80\x00\x00\x22", 4);
    // The explicit lengths here matter, as the literals contain zero bytes that would end a C
    // string.
    out.append("\x10\x00\x10\x00", 4); // block sizes 4096
    out.append(QByteArray(6, '\0'));   // frame sizes unknown
    // The length a reader sees comes from this count, not from the single frame below: 2 seconds
    // give 88200 samples.
    const quint64 samples = quint64(seconds) * kRate;
    // 20 bits rate, 3 bits channels - 1, 5 bits bits per sample - 1, 36 bits samples.
    const quint64 packed = (quint64(kRate) << 44) | (quint64(0) << 41) | (quint64(15) << 36) |
                           (samples & 0xfffffffffull);
    char packedBytes[8];
    // FLAC stores its numbers high byte first, unlike the little-endian fields of Ogg.
    qToBigEndian(packed, packedBytes);
    out.append(packedBytes, 8);
    // 4 + 6 + 8 + 16 bytes make up the 34 that the block header announces.
    out.append(QByteArray(16, '\0')); // MD5 unknown
    // One frame: 192 samples at 44.1 kHz, mono, 16 bit, frame number 0.
    QByteArray frame("\xff\xf8\x19\x08\x00", 5);
    // The CRC-8 covers the five header bytes only; the CRC-16 below covers everything before it,
    // this byte included.
    frame.append(char(crc8(frame)));
    frame.append("\x00\x00\x00", 3); // a constant subframe of value 0
    const quint16 check = crc16(frame);
    frame.append(char(check >> 8));
    frame.append(char(check & 0xff));
    return out + frame;
}

QByteArray AudioFiles::oggVorbis(int seconds)
{
    QByteArray identification("\x01vorbis", 7);
    appendLE32(identification, 0);  // version
    identification.append(char(1)); // channels
    appendLE32(identification, kRate);
    appendLE32(identification, 0);     // maximum bit rate
    appendLE32(identification, 64000); // nominal bit rate
    appendLE32(identification, 0);     // minimum bit rate
    identification.append(char(0xb8)); // block sizes 256 and 2048
    identification.append(char(1));    // framing
    QByteArray comment("\x03vorbis", 7);
    const QByteArray vendor("zelvane test");
    appendLE32(comment, quint32(vendor.size()));
    comment += vendor;
    appendLE32(comment, 0); // no comments
    comment.append(char(1));
    // The codebooks TagLib never reads: a setup header in outline only.
    QByteArray setup("\x05vorbis", 7);
    setup.append(QByteArray(16, '\0'));
    setup.append(char(1));
    const QByteArray audio(32, '\0');
    // The sequence numbers must run on from page to page. Flag 0x02 marks the first page of the
    // stream and 0x04 the last.
    return oggPage(0x02, 0, 0, {identification}) + oggPage(0x00, 0, 1, {comment, setup}) +
           oggPage(0x04, quint64(seconds) * kRate, 2, {audio});
}

bool AudioFiles::writeTags(const QString &path, const QMap<QString, QString> &tags, bool id3v1Only)
{
    // Kept in a variable so that the pointer given to TagLib stays valid.
    const QByteArray name = QFile::encodeName(path);
    // Only keys present in the map are set; the other fields keep what the file had.
    auto fill = [&tags](TagLib::Tag *tag) {
        if (tags.contains(QStringLiteral("artist")))
            tag->setArtist(toTag(tags.value(QStringLiteral("artist"))));
        if (tags.contains(QStringLiteral("album")))
            tag->setAlbum(toTag(tags.value(QStringLiteral("album"))));
        if (tags.contains(QStringLiteral("title")))
            tag->setTitle(toTag(tags.value(QStringLiteral("title"))));
        // Text that is not a number becomes 0, which TagLib treats as no track.
        if (tags.contains(QStringLiteral("track")))
            tag->setTrack(tags.value(QStringLiteral("track")).toUInt());
        if (tags.contains(QStringLiteral("year")))
            tag->setYear(tags.value(QStringLiteral("year")).toUInt());
    };
    if (id3v1Only) {
        TagLib::MPEG::File file(name.constData());
        if (!file.isValid())
            return false;
        // True creates the tag when the file has none, so fill() gets a tag to write to.
        fill(file.ID3v1Tag(true));
        return file.save(TagLib::MPEG::File::ID3v1);
    }
    TagLib::FileRef file(name.constData());
    if (file.isNull() || !file.tag())
        return false;
    fill(file.tag());
    return file.save();
}
