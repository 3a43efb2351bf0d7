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

void fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

// A preset's search settings are never taken: only its chain.
int readRules(const QString &path, QList<HBaseRule *> *rules, int *dropped, QString *unreadable)
{
    HConfigRead read = HConfigFile::read(path);
    *dropped = read.dropped;
    if (unreadable)
        *unreadable = read.unreadable;
    if (!read.ok || read.dropped > 0)
        return -1;
    *rules = read.chain.release();
    return 0;
}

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

int HPresets::readFile(const QString &path, QList<HBaseRule *> *rules, QString *error)
{
    if (!QFileInfo::exists(path)) {
        fail(error, QStringLiteral("文件不存在：%1").arg(path));
        return -1;
    }
    int dropped = 0;
    QString unreadable;
    if (readRules(path, rules, &dropped, &unreadable) != 0) {
        fail(error, !unreadable.isEmpty()
                        ? QStringLiteral("无法读取文件 %1：%2").arg(path, unreadable)
                    : dropped > 0
                        ? QStringLiteral("文件中有 %1 条规则无法识别：%2").arg(dropped).arg(path)
                        : QStringLiteral("文件已损坏，无法读取：%1").arg(path));
        return -1;
    }
    return 0;
}

int HPresets::writeFile(const QString &path, const QList<HBaseRule *> &rules, QString *error)
{
    // The search settings stay at their defaults: a preset is a chain, and
    // nobody mails their folders along with it.
    if (!HConfigFile::write(path, HSearchSettings(), rules)) {
        fail(error, QStringLiteral("无法写入文件：%1").arg(path));
        return -1;
    }
    return 0;
}

int HPresets::load(const QString &name, QList<HBaseRule *> *rules, QString *error)
{
    if (!exists(name)) {
        fail(error, QStringLiteral("没有名为“%1”的规则集").arg(name));
        return -1;
    }
    return readFile(fileOf(name), rules, error);
}

int HPresets::save(const QString &name, const QList<HBaseRule *> &rules, QString *error)
{
    const QString why = nameProblem(name);
    if (!why.isEmpty()) {
        fail(error, why);
        return -1;
    }
    if (!QDir().mkpath(dir())) {
        fail(error, QStringLiteral("无法创建目录：%1").arg(dir()));
        return -1;
    }
    return writeFile(fileOf(name), rules, error);
}

int HPresets::rename(const QString &from, const QString &to, bool replace, QString *error)
{
    if (!exists(from)) {
        fail(error, QStringLiteral("没有名为“%1”的规则集").arg(from));
        return -1;
    }
    const QString why = nameProblem(to);
    if (!why.isEmpty()) {
        fail(error, why);
        return -1;
    }
    const QString source = fileOf(from);
    const QString target = fileOf(to);
    if (source == target)
        return 0;
    // Names that differ in letter case only are one file on some disks: the
    // rename must not take that for another preset in the way.
    const bool sameFile = source.compare(target, Qt::CaseInsensitive) == 0;
    if (!sameFile && QFileInfo::exists(target)) {
        if (!replace) {
            fail(error, QStringLiteral("已有名为“%1”的规则集").arg(storedName(to)));
            return -1;
        }
        if (!QFile::remove(target)) {
            fail(error, QStringLiteral("无法替换规则集：%1").arg(target));
            return -1;
        }
    }
    if (!QFile::rename(source, target)) {
        fail(error, QStringLiteral("无法给规则集改名：%1").arg(source));
        return -1;
    }
    return 0;
}

int HPresets::remove(const QString &name, QString *error)
{
    if (!exists(name)) {
        fail(error, QStringLiteral("没有名为“%1”的规则集").arg(name));
        return -1;
    }
    if (!QFile::remove(fileOf(name))) {
        fail(error, QStringLiteral("无法删除规则集：%1").arg(fileOf(name)));
        return -1;
    }
    return 0;
}

int HPresets::importFile(const QString &path, const QString &name, QString *error)
{
    // Written anew rather than copied: what is kept is known to read back,
    // and the search settings of a quorlin.cfg stay behind.
    QList<HBaseRule *> rules;
    if (readFile(path, &rules, error) != 0)
        return -1;
    const int result = save(name, rules, error);
    qDeleteAll(rules);
    return result;
}
