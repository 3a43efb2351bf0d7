/*
 * Turns the command line into a CliOptions, or into a usage error text where its parts do not fit
 * together. parseCliOptions() declares the options through Options, parses, deals with help and
 * version, copies the values with takeValues(), and then picks the command. The checks run from
 * general to particular, and the first one that fails gives the message. An empty string means the
 * options can be used. The values of --target and --depth are still unchecked text at that point;
 * searchLimits() converts them later, when the run asks.
 */
#include "cli/clioptions.h"

#include <QCommandLineParser>

namespace {

// Shown after the options: examples to start from, and what scripts can test for.
const char kHelpTail[] =
    "\n"
    "示例：\n"
    "  zelvane-cli ~/照片\n"
    "      预览 ./quorlin.cfg 中的规则链在 ~/照片 下会做的改名。\n"
    "  zelvane-cli --config ~/规则/照片.cfg --depth 1 --execute ~/照片\n"
    "      用另一个配置文件，只对第一层的条目真正改名。\n"
    "  zelvane-cli --execute --json ~/照片 > 结果.json\n"
    "      真正改名，把结果写成 JSON 文档。\n"
    "  zelvane-cli --preset 照片 ~/照片/a.jpg ~/照片/b/c.jpg\n"
    "      用规则集“照片”预览这两个文件的改名（只改名它们）。\n"
    "\n"
    "退出状态：\n"
    "  0  一切正常\n"
    "  1  有条目改名失败或被拒绝，或给出的路径有的找不到\n"
    "  2  用法错误或配置错误，或目录正被另一次改名或撤销处理（不改动任何文件）；"
    "结果无法写出\n"
    "  130  被 SIGINT 或 SIGTERM 停止（已完成的改名可以用 --undo 撤销）\n";

// Every option of the program, in the order --help lists them.
struct Options
{
    // An option with a third argument, such as FILE here, takes a value. One without it, such as
    // execute, is a plain flag, for which isSet() is all there is to read.
    const QCommandLineOption config{
        QStringLiteral("config"),
        QStringLiteral(
            "规则链和查找设置所在的配置文件（默认：当前目录有 quorlin.cfg 时用它，"
            "否则用 ~/.config/zelvane/quorlin.cfg，即 $XDG_CONFIG_HOME/zelvane/quorlin.cfg）。"),
        QStringLiteral("FILE")};
    const QCommandLineOption preset{
        QStringLiteral("preset"),
        QStringLiteral("用保存的规则集 NAME 的规则链，代替配置文件（查找设置取默认值）。"),
        QStringLiteral("NAME")};
    const QCommandLineOption target{QStringLiteral("target"),
                                    QStringLiteral("改名对象：files、dirs 或 both。"),
                                    QStringLiteral("files|dirs|both")};
    const QCommandLineOption depth{QStringLiteral("depth"),
                                   QStringLiteral("最多查找 N 层目录；0 表示不限。"),
                                   QStringLiteral("N")};
    const QCommandLineOption filter{QStringLiteral("filter"),
                                    QStringLiteral("只改名文件名或子目录含有 TEXT 的条目。"),
                                    QStringLiteral("TEXT")};
    const QCommandLineOption execute{QStringLiteral("execute"),
                                     QStringLiteral("真正改名（否则只预览）。")};
    const QCommandLineOption json{QStringLiteral("json"),
                                  QStringLiteral("以一个 JSON 文档输出，供脚本使用。")};
    const QCommandLineOption progress{
        QStringLiteral("progress"),
        QStringLiteral("在标准错误上显示进度（标准错误是终端时总会显示）。")};
    // A flag without a value: the journal comes as a positional argument, so --undo alone is valid
    // and means the latest one.
    const QCommandLineOption undo{
        QStringLiteral("undo"),
        QStringLiteral("撤销最近一次改名（或给出的日志 JOURNAL 中的改名），恢复原来的名字。")};
    const QCommandLineOption force{
        QStringLiteral("force"),
        QStringLiteral("与 --undo 同用：撤销给出的日志，即使它的改名目录是根目录 / "
                       "或不是你自己的目录。")};
    const QCommandLineOption journals{QStringLiteral("journals"),
                                      QStringLiteral("列出改名日志：时间、状态、改名项数、目录。")};
    const QCommandLineOption presets{QStringLiteral("presets"),
                                     QStringLiteral("列出保存的规则集，每行一个名称。")};

    // The same option objects go to isSet() and value() later, so each name is spelled in one
    // place.
    void addTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("用保存的规则链对目录中的文件批量改名；不加 --execute 时只预览。"));
        // parseCliOptions() asks for "help" and "version" by name; these two calls are what
        // registers those names.
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({config, preset, target, depth, filter, execute, json, progress, undo,
                           force, journals, presets});
        parser.addPositionalArgument(
            QStringLiteral("PATH"),
            QStringLiteral("要查找的目录（默认为配置文件中的目录）；给出文件或多个路径时，"
                           "只改名这些条目本身；与 --undo 一起时为要撤销的日志。"),
            QStringLiteral("[DIR|PATH...|JOURNAL]"));
    }
};

// --undo and --journals read no rules and search nothing.
QString journalUsage(const QCommandLineParser &parser, const Options &o, const QStringList &paths)
{
    if (paths.size() > 1)
        return QStringLiteral("用法错误：只能给出一个日志（见 --help）");
    // --progress is not in this list, so it is accepted beside --undo and --journals.
    for (const QCommandLineOption *other :
         {&o.config, &o.preset, &o.target, &o.depth, &o.filter, &o.execute, &o.json}) {
        if (parser.isSet(*other))
            return QStringLiteral("用法错误：--undo 和 --journals 不能与 --%1 同用")
                .arg(other->names().first());
    }
    if (parser.isSet(o.undo) && parser.isSet(o.journals))
        return QStringLiteral("用法错误：--undo 和 --journals 只能选一个");
    if (parser.isSet(o.force) && !parser.isSet(o.undo))
        return QStringLiteral("用法错误：--force 只能与 --undo 同用");
    if (parser.isSet(o.journals) && !paths.isEmpty())
        return QStringLiteral("用法错误：--journals 不接受参数");
    return QString();
}

// Writes value only when the option was given. isSet keeps an option given with an empty value
// apart from one left out.
void take(const QCommandLineParser &parser, const QCommandLineOption &option, bool *isSet,
          QString *value)
{
    *isSet = parser.isSet(option);
    if (*isSet)
        *value = parser.value(option);
}

void takeValues(const QCommandLineParser &parser, const Options &o, CliOptions *options)
{
    options->paths = parser.positionalArguments();
    take(parser, o.config, &options->hasConfig, &options->config);
    take(parser, o.preset, &options->hasPreset, &options->preset);
    take(parser, o.target, &options->hasTarget, &options->target);
    take(parser, o.depth, &options->hasDepth, &options->depth);
    take(parser, o.filter, &options->hasFilter, &options->filter);
    options->execute = parser.isSet(o.execute);
    options->json = parser.isSet(o.json);
    options->progress = parser.isSet(o.progress);
    options->force = parser.isSet(o.force);
}

} // namespace

QString parseCliOptions(const QStringList &arguments, CliOptions *options)
{
    // The options are built before the parser and live as long as it does, since the checks below
    // look them up again.
    const Options o;
    QCommandLineParser parser;
    o.addTo(parser);
    // parse() hands errors back, where process() would print them and exit by itself. An unknown
    // option is therefore reported even beside --help.
    if (!parser.parse(arguments))
        return QStringLiteral("用法错误：%1（见 --help）").arg(parser.errorText());
    // Qt adds --help-all beside --help; a core application has no Qt options to add.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        // Help is answered before the combinations are checked, so --help works beside options
        // that exclude each other. The other fields keep their defaults.
        options->command = CliOptions::Command::Help;
        options->help = parser.helpText() + QString::fromUtf8(kHelpTail);
        return QString();
    }
    // showVersion() does not return, so no command is needed for it.
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    takeValues(parser, o, options);
    // The program's name counts as an argument: "zelvane-cli --presets" has size 2, and anything
    // more is an error.
    if (parser.isSet(o.presets)) {
        options->command = CliOptions::Command::Presets;
        return arguments.size() != 2
                   ? QStringLiteral("用法错误：--presets 不能与其他选项或参数同用")
                   : QString();
    }
    if (options->hasPreset && options->hasConfig)
        return QStringLiteral("用法错误：--preset 和 --config 只能选一个");
    if (parser.isSet(o.undo) || parser.isSet(o.journals)) {
        // With both options given the command becomes Undo, but journalUsage() then returns an
        // error, so the caller must look at the returned text first.
        options->command = parser.isSet(o.journals) && !parser.isSet(o.undo)
                               ? CliOptions::Command::Journals
                               : CliOptions::Command::Undo;
        return journalUsage(parser, o, options->paths);
    }
    // journalUsage() has covered --force for the journal commands; this covers an ordinary run.
    if (options->force)
        return QStringLiteral("用法错误：--force 只能与 --undo 同用");
    return QString();
}

QString CliOptions::searchLimits(int *targetIndex, int *depthValue) const
{
    *targetIndex = -1;
    if (hasTarget) {
        // The position in this list is the number stored as renameTarget: files 0, dirs 1, both 2.
        // Another order would rename other kinds of entries.
        const QStringList targets = {QStringLiteral("files"), QStringLiteral("dirs"),
                                     QStringLiteral("both")};
        *targetIndex = int(targets.indexOf(target));
        if (*targetIndex < 0)
            return QStringLiteral("用法错误：--target 只能是 files、dirs 或 both");
    }
    *depthValue = -1;
    // Without --depth the result stays -1 and applyOptions() keeps the configured limit. "0" gives
    // 0, which switches the limit off, and "2" limits the search to 2 levels.
    if (hasDepth) {
        bool ok = false;
        *depthValue = depth.toInt(&ok, 10);
        // toInt() returns 0 for text that is no number, which would pass for "no limit", so ok
        // must be tested as well.
        if (!ok || *depthValue < 0)
            return QStringLiteral("用法错误：--depth 需要一个不小于 0 的整数");
    }
    return QString();
}
