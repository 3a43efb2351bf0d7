#include "rules/haddinforule.h"

#include <QCryptographicHash>

#include <cerrno>

#include "engine/record/hrenameinfo.h"
#include "engine/run/htask.h"
#include "engine/system/hfilesystem.h"
#include "rules/hcapturetime.h"
#include "rules/hmusictags.h"
#include "rules/hruletext.h"

namespace {

qint64 s_hashLimit = HAddInfoRule::kHashLimit;

// The first 8 hex digits of the SHA-256 of the file's content. Read in parts,
// so that a large file never sits in memory whole and a stop of the step
// (HTask::stopRequested) ends the read; a file larger than the limit is not
// read at all.
QString contentHash(HReadFile &file, QString *why)
{
    if (file.size() > s_hashLimit) {
        *why = QStringLiteral("文件大于 %1").arg(HFileSystem::sizeText(s_hashLimit));
        return QString();
    }
    constexpr qint64 kPart = 1024 * 1024;
    QByteArray part(kPart, Qt::Uninitialized);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    qint64 total = 0;
    for (;;) {
        if (HTask::stopRequested()) {
            *why = QStringLiteral("已取消");
            return QString();
        }
        const qint64 got = file.read(part.data(), kPart);
        if (got < 0) {
            *why = HFileSystem::errorText(errno);
            return QString();
        }
        if (got == 0)
            break;
        // It grew since it was opened.
        total += got;
        if (total > s_hashLimit) {
            *why = QStringLiteral("文件大于 %1").arg(HFileSystem::sizeText(s_hashLimit));
            return QString();
        }
        hash.addData(QByteArrayView(part.constData(), got));
    }
    return QString::fromLatin1(hash.result().toHex().left(8));
}

// What the file says of one piece of information, read from the open file.
QString readFromFile(HAddInfoRule::Info what, HReadFile &file, QString *why)
{
    using Info = HAddInfoRule::Info;
    switch (what) {
    case Info::Artist:
        return HMusicTags::read(file).artist;
    case Info::Album:
        return HMusicTags::read(file).album;
    case Info::Title:
        return HMusicTags::read(file).title;
    case Info::Track:
        return HMusicTags::read(file).track;
    case Info::Year:
        return HMusicTags::read(file).year;
    case Info::Duration:
        return HMusicTags::read(file).duration;
    case Info::Camera:
        return readCamera(file);
    case Info::ImageSize: {
        const QSize size = readImageSize(file);
        return size.isValid() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height())
                              : QString();
    }
    case Info::Hash:
        return contentHash(file, why);
    case Info::DirName:
        break;
    }
    return QString();
}

// The name of the directory that holds the entry, as it is on disk.
QString holdingDirName(const QString &entryPath)
{
    QStringView path(entryPath);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return QString();
    const QStringView dir = path.left(slash);
    return dir.mid(dir.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

} // namespace

HAddInfoRule::HAddInfoRule(QObject *parent) : HAddTextRule(parent)
{
    setKind(typeKey());
}

const HRuleFields &HAddInfoRule::fields() const
{
    // The placement of the Add Text rule, without its text.
    static const HRuleFields list =
        placementFields() + HRuleFields{
                                {"HandleSuffix", &HAddInfoRule::HandleSuffix, 1},
                                {"Source", &HAddInfoRule::Source, 1},
                                {"Missing", &HAddInfoRule::Missing, QLatin1String("")},
                            };
    return list;
}

HAddInfoRule::Info HAddInfoRule::info() const
{
    return Source >= int(Info::DirName) && Source <= int(Info::Hash) ? Info(Source) : Info::DirName;
}

QString HAddInfoRule::infoName(Info what)
{
    switch (what) {
    case Info::Artist:
        return QStringLiteral("艺术家");
    case Info::Album:
        return QStringLiteral("专辑");
    case Info::Title:
        return QStringLiteral("标题");
    case Info::Track:
        return QStringLiteral("音轨号");
    case Info::Year:
        return QStringLiteral("年份");
    case Info::Camera:
        return QStringLiteral("相机");
    case Info::ImageSize:
        return QStringLiteral("图像尺寸");
    case Info::Duration:
        return QStringLiteral("时长");
    case Info::Hash:
        return QStringLiteral("内容校验");
    case Info::DirName:
    default:
        return QStringLiteral("所在目录名");
    }
}

void HAddInfoRule::setHashLimit(qint64 bytes)
{
    s_hashLimit = bytes;
}

QString HAddInfoRule::read(Info what, const HRenameInfo &record, QString *why)
{
    QString value;
    QString problem;
    if (what == Info::DirName) {
        value = holdingDirName(record.entryPath());
    } else if (!record.oldName().isEmpty()) {
        // A directory has no tags, photo or content of its own. The entry the
        // record stands for, by its own bytes, and no other that took its name.
        HReadFile file;
        problem = record.openToRead(file);
        if (problem.isEmpty())
            value = readFromFile(what, file, &problem);
    }
    if (why)
        *why = problem;
    // A tag may hold what no name can.
    value.replace(QLatin1Char('/'), QLatin1Char('_'));
    value.replace(QChar(0), QLatin1Char('_'));
    return value.trimmed();
}

int HAddInfoRule::renameOne(HRenameInfo *record, HRuleRun &)
{
    editRecord(record, HandleSuffix <= 0, [this, record](QString &text) {
        // Reading costs: only where the text would go in, and only for rows that
        // can be renamed.
        const qsizetype at = insertionIndex(text);
        if (at < 0 || !record->isShown())
            return;
        QString why;
        QString added = cleanPiece(read(info(), *record, &why), at == 0, nameOnDisk(*record))
                            .trimmed();
        if (added.isEmpty()) {
            added = Missing;
            if (Missing.isEmpty())
                record->setNote(why.isEmpty()
                                    ? QStringLiteral("没有%1信息").arg(infoName(info()))
                                    : QStringLiteral("没有%1信息（%2）").arg(infoName(info()), why));
        }
        text.insert(at, added);
    });
    return 0;
}

QString HAddInfoRule::description()
{
    const QStringList more = {infoName(info())};
    QString text;
    switch (place()) {
    case Place::AtPosition:
        text = describePlace(QStringLiteral("在第[%1]个字符的后面插入%2"), more);
        break;
    case Place::BeforeText:
        text = describePlace(QStringLiteral("在文字[%1]的前面插入%2"), more);
        break;
    case Place::BetweenTexts:
        text = describePlace(QStringLiteral("在文字[%1]和文字[%2]之间的第[%3]个字符的后面插入%4"),
                             more);
        break;
    case Place::AfterText:
        text = describePlace(QStringLiteral("在文字[%1]的后面插入%2"), more);
        break;
    default:
        return QLatin1String("");
    }
    if (!Missing.isEmpty())
        text += QStringLiteral("，缺少时插入[%1]").arg(Missing);
    return text;
}
