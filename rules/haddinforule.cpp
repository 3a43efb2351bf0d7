#include "rules/haddinforule.h"

#include <QCryptographicHash>
#include <QFile>

#include "engine/record/hrenameinfo.h"
#include "rules/hcapturetime.h"
#include "rules/hmusictags.h"
#include "rules/hruletext.h"

namespace {

QString contentHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // addData reads the device in chunks: a large file never sits in memory whole.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex().left(8));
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

QString HAddInfoRule::read(Info what, const HRenameInfo &record)
{
    const QString path = record.entryPath();
    QString value;
    if (what == Info::DirName) {
        value = holdingDirName(path);
    } else if (!record.oldName().isEmpty()) {
        // A directory has no tags, photo or content of its own.
        switch (what) {
        case Info::Artist:
            value = HMusicTags::read(path).artist;
            break;
        case Info::Album:
            value = HMusicTags::read(path).album;
            break;
        case Info::Title:
            value = HMusicTags::read(path).title;
            break;
        case Info::Track:
            value = HMusicTags::read(path).track;
            break;
        case Info::Year:
            value = HMusicTags::read(path).year;
            break;
        case Info::Duration:
            value = HMusicTags::read(path).duration;
            break;
        case Info::Camera:
            value = readCamera(path);
            break;
        case Info::ImageSize: {
            const QSize size = readImageSize(path);
            if (size.isValid())
                value = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            break;
        }
        case Info::Hash:
            value = contentHash(path);
            break;
        case Info::DirName:
            break;
        }
    }
    // A tag may hold what no name can.
    value.replace(QLatin1Char('/'), QLatin1Char('_'));
    value.replace(QChar(0), QLatin1Char('_'));
    return value.trimmed();
}

int HAddInfoRule::renameOne(HRenameInfo *record)
{
    editRecord(record, HandleSuffix <= 0, [this, record](QString &text) {
        // Reading costs: only where the text would go in, and only for rows that
        // can be renamed.
        const qsizetype at = insertionIndex(text);
        if (at < 0 || !record->isShown())
            return;
        AddText = cleanPiece(read(info(), *record), at == 0, nameOnDisk(*record)).trimmed();
        if (AddText.isEmpty()) {
            AddText = Missing;
            if (Missing.isEmpty())
                record->setNote(QStringLiteral("没有%1信息").arg(infoName(info())));
        }
        text.insert(at, AddText);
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
