#include "rules/hmusictags.h"

#include <QFile>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>

#include "engine/system/hfilesystem.h"

namespace {

QString fromTag(const TagLib::String &value)
{
    return QString::fromStdString(value.to8Bit(true));
}

} // namespace

HMusicTags HMusicTags::read(const QString &path)
{
    HMusicTags tags;
    try {
        // Average: the length from the headers (and, for an MP3 without a VBR
        // header, from the size), never by scanning the whole stream.
        const QByteArray name = HFileSystem::encodeName(path);
        TagLib::FileRef file(name.constData(), true, TagLib::AudioProperties::Average);
        if (file.isNull())
            return tags;
        if (const TagLib::Tag *tag = file.tag()) {
            tags.artist = fromTag(tag->artist());
            tags.album = fromTag(tag->album());
            tags.title = fromTag(tag->title());
            if (tag->track() > 0)
                tags.track = QStringLiteral("%1").arg(tag->track(), 2, 10, QLatin1Char('0'));
            if (tag->year() > 0)
                tags.year = QString::number(tag->year());
        }
        if (const TagLib::AudioProperties *audio = file.audioProperties()) {
            const int seconds = audio->lengthInSeconds();
            if (seconds > 0)
                tags.duration = QStringLiteral("%1-%2")
                                    .arg(seconds / 60)
                                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
        }
    } catch (...) {
        // A damaged file has no tags; nothing may escape into the rule chain.
        return HMusicTags();
    }
    return tags;
}
