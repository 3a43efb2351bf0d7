#include "engine/chain/hpresets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "engine/chain/hbaserule.h"
#include "engine/chain/hconfigfile.h"
#include "engine/chain/hsettingsplace.h"
#include "engine/record/hnaturalorder.h"
#include "engine/system/hfilesystem.h"

namespace {

const QLatin1String kSuffix(".cfg");

// What a file name cannot hold here or on a disk a preset may be copied to,
// and the full-width character that reads the same.
const char16_t kUnsafe[] = u"/\\:*?\"<>|";
const char16_t kFullWidth[] = u"／＼：＊？＂＜＞｜";

} // namespace

QString HPresets::dir()
{
    return HSettingsPlace::dir() + QStringLiteral("/presets");
}

QString HPresets::storedName(const QString &name)
{
    QString stored;
    const QString trimmed = name.trimmed();
    stored.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        const char16_t *unsafe = std::char_traits<char16_t>::find(
            kUnsafe, std::char_traits<char16_t>::length(kUnsafe), c.unicode());
        if (unsafe)
            stored += QChar(kFullWidth[unsafe - kUnsafe]);
        else if (c.category() != QChar::Other_Control)
            stored += c;
    }
    if (stored.startsWith(QLatin1Char('.')))
        stored[0] = QChar(u'．');
    return stored;
}

QString HPresets::fileOf(const QString &name)
{
    return dir() + QLatin1Char('/') + storedName(name) + kSuffix;
}

QString HPresets::nameProblem(const QString &name)
{
    const QString stored = storedName(name);
    if (stored.isEmpty())
        return QStringLiteral("规则集名称不能为空");
    if (HFileSystem::encodeName(stored + kSuffix).size() > HFileSystem::nameMax())
        return QStringLiteral("规则集名称太长：%1").arg(name);
    return QString();
}

QStringList HPresets::names()
{
    const QDir folder(dir());
    QStringList found;
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.cfg")}, QDir::Files);
    for (const QFileInfo &file : files) {
        // Only what a name leads back to: a file copied in by hand as "a:b.cfg"
        // could be listed but never loaded.
        const QString name = file.fileName().chopped(kSuffix.size());
        if (!name.isEmpty() && storedName(name) == name)
            found << name;
    }
    const QCollator &order = HNaturalOrder::collator();
    std::sort(found.begin(), found.end(),
              [&order](const QString &a, const QString &b) { return order.compare(a, b) < 0; });
    return found;
}

bool HPresets::exists(const QString &name)
{
    return !storedName(name).isEmpty() && QFileInfo(fileOf(name)).isFile();
}

HChainRead HPresets::readFile(const QString &path)
{
    HChainRead result;
    if (!QFileInfo::exists(path)) {
        result.why = QStringLiteral("文件不存在：%1").arg(path);
        return result;
    }
    // A preset's search settings are never taken: only its chain.
    HConfigRead read = HConfigFile::read(path);
    if (!read.unreadable.isEmpty())
        result.why = QStringLiteral("无法读取文件 %1：%2").arg(path, read.unreadable);
    else if (!read.ok)
        result.why = QStringLiteral("文件已损坏，无法读取：%1").arg(path);
    else if (read.dropped > 0)
        result.why = QStringLiteral("文件中有 %1 条规则无法识别：%2").arg(read.dropped).arg(path);
    else
        result.chain = std::move(read.chain);
    return result;
}

HDone HPresets::writeFile(const QString &path, const QList<HBaseRule *> &rules)
{
    // The search settings stay at their defaults: a preset is a chain, and
    // nobody mails their folders along with it.
    if (!HConfigFile::write(path, HSearchSettings(), rules))
        return HDone::failed(QStringLiteral("无法写入文件：%1").arg(path));
    return HDone();
}

HChainRead HPresets::load(const QString &name)
{
    if (!exists(name))
        return HChainRead{HChain(), QStringLiteral("没有名为“%1”的规则集").arg(name)};
    return readFile(fileOf(name));
}

HDone HPresets::save(const QString &name, const QList<HBaseRule *> &rules)
{
    const QString why = nameProblem(name);
    if (!why.isEmpty())
        return HDone::failed(why);
    if (!QDir().mkpath(dir()))
        return HDone::failed(QStringLiteral("无法创建目录：%1").arg(dir()));
    return writeFile(fileOf(name), rules);
}

HDone HPresets::rename(const QString &from, const QString &to, bool replace)
{
    if (!exists(from))
        return HDone::failed(QStringLiteral("没有名为“%1”的规则集").arg(from));
    const QString why = nameProblem(to);
    if (!why.isEmpty())
        return HDone::failed(why);
    const QString source = fileOf(from);
    const QString target = fileOf(to);
    if (source == target)
        return HDone();
    // Names that differ in letter case only are one file on some disks: the
    // rename must not take that for another preset in the way.
    const bool sameFile = source.compare(target, Qt::CaseInsensitive) == 0;
    if (!sameFile && QFileInfo::exists(target)) {
        if (!replace)
            return HDone::failed(QStringLiteral("已有名为“%1”的规则集").arg(storedName(to)));
        if (!QFile::remove(target))
            return HDone::failed(QStringLiteral("无法替换规则集：%1").arg(target));
    }
    if (!QFile::rename(source, target))
        return HDone::failed(QStringLiteral("无法给规则集改名：%1").arg(source));
    return HDone();
}

HDone HPresets::remove(const QString &name)
{
    if (!exists(name))
        return HDone::failed(QStringLiteral("没有名为“%1”的规则集").arg(name));
    if (!QFile::remove(fileOf(name)))
        return HDone::failed(QStringLiteral("无法删除规则集：%1").arg(fileOf(name)));
    return HDone();
}

HDone HPresets::importFile(const QString &path, const QString &name)
{
    // Written anew rather than copied: what is kept is known to read back,
    // and the search settings of a quorlin.cfg stay behind.
    const HChainRead read = readFile(path);
    if (!read)
        return HDone::failed(read.why);
    return save(name, read.chain.rules());
}
