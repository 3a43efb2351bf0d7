#include "rules/hmusictags.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfilestream.h>

#include "engine/system/hfilesystem.h"

namespace {

QString fromTag(const TagLib::String &value)
{
    return QString::fromStdString(value.to8Bit(true));
}

// The open file, read through a path of its own, under its own name: TagLib
// tells the formats apart by the name's suffix.
class NamedStream : public TagLib::FileStream
{
public:
    NamedStream(const QByteArray &opens, const QByteArray &name)
        : TagLib::FileStream(opens.constData(), true), m_name(name)
    {
    }
    TagLib::FileName name() const override { return m_name.constData(); }

private:
    QByteArray m_name;
};

} // namespace

HMusicTags HMusicTags::read(HReadFile &opened)
{
    HMusicTags tags;
    try {
        NamedStream stream(opened.libraryPath(), opened.path());
        if (!stream.isOpen())
            return tags;
        // Average: the length from the headers (and, for an MP3 without a VBR
        // header, from the size), never by scanning the whole stream.
        TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Average);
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
