#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "cli/clirunner.h"
#include "engine/hprocess.h"
#include "engine/hrenameinfo.h"

namespace {

enum ExitCode
{
    ExitOk = 0,
    ExitRenameFailed = 1,
    ExitUsage = 2
};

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

// Line output in large writes; 100,000 lines must not cost more than the renames.
class Output
{
public:
    Output() { m_buffer.reserve(kChunk + 4096); }
    ~Output() { flush(); }

    // Fields separated by tabs, encoded straight into the buffer.
    void line(std::initializer_list<QStringView> fields)
    {
        bool first = true;
        for (const QStringView field : fields) {
            if (!first)
                m_buffer += '\t';
            first = false;
            append(field);
        }
        m_buffer += '\n';
        if (m_buffer.size() > kChunk)
            flush();
    }
    void write(const QByteArray &data)
    {
        flush();
        std::fwrite(data.constData(), 1, size_t(data.size()), stdout);
    }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        std::fwrite(m_buffer.constData(), 1, size_t(m_buffer.size()), stdout);
        std::fflush(stdout);
        m_buffer.resize(0);
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;

    void append(QStringView text)
    {
        const qsizetype at = m_buffer.size();
        m_buffer.resize(at + m_encoder.requiredSpace(text.size()));
        const char *end = m_encoder.appendToBuffer(m_buffer.data() + at, text);
        m_buffer.resize(end - m_buffer.constData());
    }

    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_buffer;
};

QString statusText(CliRunner::Outcome outcome)
{
    switch (outcome) {
    case CliRunner::Renamed:
        return QStringLiteral("改名成功");
    case CliRunner::Unchanged:
        return QStringLiteral("不需改名");
    case CliRunner::Failed:
        return QStringLiteral("改名失败");
    case CliRunner::Pending:
        break;
    }
    return QStringLiteral("预览");
}

QString statusKey(CliRunner::Outcome outcome)
{
    switch (outcome) {
    case CliRunner::Renamed:
        return QStringLiteral("renamed");
    case CliRunner::Unchanged:
        return QStringLiteral("unchanged");
    case CliRunner::Failed:
        return QStringLiteral("failed");
    case CliRunner::Pending:
        break;
    }
    return QStringLiteral("preview");
}

struct Counts
{
    int found = 0;
    int shown = 0;
    int changed = 0;
    int renamed = 0;
    int unchanged = 0;
    int failed = 0;
};

// One pass over the shown entries: each path is built once, for the line and the count.
void report(const CliRunner &runner, const QString &top, bool executed, bool json)
{
    Counts c;
    c.found = runner.count();
    QJsonArray entries;
    Output out;
    for (int i = 0; i < runner.count(); ++i) {
        if (!runner.isVisible(i))
            continue;
        const HRenameInfo &info = *runner.entry(i);
        const QString from = CliRunner::relativeOld(info);
        const QString to = CliRunner::relativeNew(info);
        const CliRunner::Outcome outcome = runner.outcome(i);
        ++c.shown;
        c.changed += from != to;
        c.renamed += outcome == CliRunner::Renamed;
        c.unchanged += outcome == CliRunner::Unchanged;
        c.failed += outcome == CliRunner::Failed;
        if (json) {
            entries.append(QJsonObject{{QStringLiteral("type"), info.oldName().isEmpty()
                                                                    ? QStringLiteral("dir")
                                                                    : QStringLiteral("file")},
                                       {QStringLiteral("old"), from},
                                       {QStringLiteral("new"), to},
                                       {QStringLiteral("status"), statusKey(outcome)}});
        } else if (executed) {
            out.line({statusText(outcome), from, to});
        } else {
            out.line({from, to});
        }
    }

    if (json) {
        QJsonObject summary{{QStringLiteral("found"), c.found},
                            {QStringLiteral("hidden"), c.found - c.shown},
                            {QStringLiteral("shown"), c.shown},
                            {QStringLiteral("changed"), c.changed}};
        if (executed) {
            summary.insert(QStringLiteral("renamed"), c.renamed);
            summary.insert(QStringLiteral("unchanged"), c.unchanged);
            summary.insert(QStringLiteral("failed"), c.failed);
        }
        const QJsonObject doc{{QStringLiteral("mode"),
                               executed ? QStringLiteral("execute") : QStringLiteral("preview")},
                              {QStringLiteral("top"), top},
                              {QStringLiteral("entries"), entries},
                              {QStringLiteral("summary"), summary}};
        out.write(QJsonDocument(doc).toJson(QJsonDocument::Indented));
        return;
    }
    const QString hidden =
        c.found > c.shown ? QStringLiteral("，%1 项被过滤").arg(c.found - c.shown) : QString();
    if (executed) {
        out.line({QStringLiteral("共 %1 项%2：改名成功 %3，不需改名 %4，改名失败 %5")
                      .arg(c.found)
                      .arg(hidden)
                      .arg(c.renamed)
                      .arg(c.unchanged)
                      .arg(c.failed)});
    } else {
        out.line({QStringLiteral("共 %1 项%2：%3 项将改名，%4 项不变（预览，未改名）")
                      .arg(c.found)
                      .arg(hidden)
                      .arg(c.changed)
                      .arg(c.shown - c.changed)});
    }
}

} // namespace

int main(int argc, char *argv[])
{
    prepareProcess();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelvane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZELVANE_VERSION));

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
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(ExitOk);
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
    int failed = 0;
    if (execute) {
        failed = runner.execute([&progress](int done, int total) {
            progress.step(QStringLiteral("正在改名"), done, total);
        });
    } else {
        runner.preview();
    }
    progress.clear();

    report(runner, settings.topPath, execute, json);
    if (failed > 0) {
        std::fprintf(stderr, "zelvane-cli: %s\n",
                     QStringLiteral("%1 项改名失败").arg(failed).toLocal8Bit().constData());
        return ExitRenameFailed;
    }
    return ExitOk;
}
