#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "cli/clireport.h"
#include "cli/clirunner.h"
#include "cli/clitranslator.h"
#include "engine/hprocess.h"

namespace {

enum ExitCode
{
    ExitOk = 0,
    ExitRenameFailed = 1,
    ExitUsage = 2
};

// Shown after the options: examples to start from, and what scripts can test for.
const char kHelpTail[] = "\n"
                         "示例：\n"
                         "  zelvane-cli ~/照片\n"
                         "      预览 ./quorlin.cfg 中的规则链在 ~/照片 下会做的改名。\n"
                         "  zelvane-cli --config ~/规则/照片.cfg --depth 1 --execute ~/照片\n"
                         "      用另一个配置文件，只对第一层的条目真正改名。\n"
                         "  zelvane-cli --execute --json ~/照片 > 结果.json\n"
                         "      真正改名，把结果写成 JSON 文档。\n"
                         "\n"
                         "退出状态：\n"
                         "  0  一切正常\n"
                         "  1  有条目改名失败或被拒绝\n"
                         "  2  用法错误或配置错误（不改动任何文件）\n";

// Entries from which a terminal gets a progress line.
const int kProgressThreshold = 2000;

int fail(const QString &message)
{
    std::fprintf(stderr, "zelvane-cli: %s\n", message.toLocal8Bit().constData());
    return ExitUsage;
}

bool stderrIsTerminal()
{
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

// Progress on a terminal only, so scripts get a clean stderr.
class Progress
{
public:
    explicit Progress(bool enabled) : m_enabled(enabled) { m_clock.start(); }
    ~Progress() { clear(); }

    void phase(const QString &text)
    {
        if (!m_enabled)
            return;
        show(text);
    }
    void step(const QString &label, int done, int total)
    {
        if (!m_enabled || total < kProgressThreshold)
            return;
        if (done != total && m_clock.elapsed() < 100)
            return;
        m_clock.restart();
        show(QStringLiteral("%1 %2/%3").arg(label).arg(done).arg(total));
    }
    void clear()
    {
        if (m_shown)
            std::fputs("\r\x1b[K", stderr);
        m_shown = false;
    }

private:
    void show(const QString &text)
    {
        std::fprintf(stderr, "\r\x1b[K%s", text.toLocal8Bit().constData());
        std::fflush(stderr);
        m_shown = true;
    }

    bool m_enabled;
    bool m_shown = false;
    QElapsedTimer m_clock;
};

} // namespace

int main(int argc, char *argv[])
{
    prepareProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVANE_VERSION));
    CliTranslator chinese;
    QCoreApplication::installTranslator(&chinese);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("用保存的规则链对目录中的文件批量改名；不加 --execute 时只预览。"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOpt(
        QStringLiteral("config"),
        QStringLiteral("规则链和查找设置所在的配置文件（默认 ./quorlin.cfg）。"),
        QStringLiteral("FILE"), QStringLiteral("./quorlin.cfg"));
    const QCommandLineOption targetOpt(QStringLiteral("target"),
                                       QStringLiteral("改名对象：files、dirs 或 both。"),
                                       QStringLiteral("files|dirs|both"));
    const QCommandLineOption depthOpt(QStringLiteral("depth"),
                                      QStringLiteral("最多查找 N 层目录；0 表示不限。"),
                                      QStringLiteral("N"));
    const QCommandLineOption filterOpt(QStringLiteral("filter"),
                                       QStringLiteral("只改名文件名或子目录含有 TEXT 的条目。"),
                                       QStringLiteral("TEXT"));
    const QCommandLineOption executeOpt(QStringLiteral("execute"),
                                        QStringLiteral("真正改名（否则只预览）。"));
    const QCommandLineOption jsonOpt(QStringLiteral("json"),
                                     QStringLiteral("以一个 JSON 文档输出，供脚本使用。"));
    parser.addOptions({configOpt, targetOpt, depthOpt, filterOpt, executeOpt, jsonOpt});
    parser.addPositionalArgument(QStringLiteral("DIR"),
                                 QStringLiteral("要查找的目录（默认为配置文件中的目录）。"),
                                 QStringLiteral("[DIR]"));

    if (!parser.parse(QCoreApplication::arguments()))
        return fail(QStringLiteral("用法错误：%1（见 --help）").arg(parser.errorText()));
    // Qt adds --help-all beside --help; a core application has no Qt options to add.
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs((parser.helpText() + QString::fromUtf8(kHelpTail)).toLocal8Bit().constData(),
                   stdout);
        return ExitOk;
    }
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1)
        return fail(QStringLiteral("用法错误：只能给出一个目录（见 --help）"));

    // Every usage error is reported before any file is read.
    int target = -1;
    if (parser.isSet(targetOpt)) {
        const QStringList targets = {QStringLiteral("files"), QStringLiteral("dirs"),
                                     QStringLiteral("both")};
        target = int(targets.indexOf(parser.value(targetOpt)));
        if (target < 0)
            return fail(QStringLiteral("用法错误：--target 只能是 files、dirs 或 both"));
    }
    int depth = -1;
    if (parser.isSet(depthOpt)) {
        bool ok = false;
        depth = parser.value(depthOpt).toInt(&ok, 10);
        if (!ok || depth < 0)
            return fail(QStringLiteral("用法错误：--depth 需要一个不小于 0 的整数"));
    }

    CliRunner runner;
    HRenamePath &settings = runner.manager().renamePath;
    QString error;
    if (runner.loadConfig(parser.value(configOpt), &error) != 0)
        return fail(error);
    if (!positional.isEmpty())
        settings.topPath = positional.first();
    if (target >= 0)
        settings.renameTarget = target;
    if (depth >= 0) {
        settings.limitDepth = depth > 0;
        settings.pathDepth = depth;
    }
    if (parser.isSet(filterOpt))
        settings.filterText = parser.value(filterOpt);

    if (settings.topPath.isEmpty())
        return fail(QStringLiteral("没有指定目录，配置文件中也没有"));
    // No backslash rewriting here: on Unix it is a legal character of a name.
    const QFileInfo top(QDir::fromNativeSeparators(settings.topPath));
    if (!top.isDir())
        return fail(QStringLiteral("不是目录：%1").arg(settings.topPath));
    settings.topPath = QDir::cleanPath(top.absoluteFilePath());

    const bool execute = parser.isSet(executeOpt);
    const bool json = parser.isSet(jsonOpt);
    Progress progress(stderrIsTerminal());
    progress.phase(QStringLiteral("正在查找…"));
    runner.search();
    if (runner.count() >= kProgressThreshold)
        progress.phase(QStringLiteral("正在运行规则（%1 项）…").arg(runner.count()));
    if (execute) {
        runner.execute([&progress](int done, int total) {
            progress.step(QStringLiteral("正在改名"), done, total);
        });
    } else {
        runner.preview();
    }
    progress.clear();

    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(QStringLiteral("无法写出结果"));
    const CliCounts counts = writeReport(runner, settings.topPath, execute,
                                         json ? CliFormat::Json : CliFormat::Text, &out);
    // A refused row is as much a name the user did not get as a failed one.
    const int refused = counts.conflict + counts.invalid;
    if (counts.failed > 0 || refused > 0) {
        QStringList said;
        if (counts.failed > 0)
            said << QStringLiteral("%1 项改名失败").arg(counts.failed);
        if (refused > 0)
            said << QStringLiteral("%1 项名称冲突或无效，未改名").arg(refused);
        std::fprintf(stderr, "zelvane-cli: %s\n",
                     said.join(QStringLiteral("，")).toLocal8Bit().constData());
        return ExitRenameFailed;
    }
    return ExitOk;
}
