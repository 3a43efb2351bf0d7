/*
 * Writes the rows of a rename run, previewed or executed, as tab-separated text or as one JSON
 * document, and counts them on the way. writeReport() walks the visible rows and hands each to
 * count() and then to jsonRow() or textLine(). The totals come last in both formats, since they
 * are known only after the walk. The bytes pass through Output, which buffers lines and remembers
 * a failed write. The returned counts carry that result in written, and the caller derives the
 * exit status from them.
 */
#include "cli/clireport.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringEncoder>

#include "cli/clirunner.h"
#include "engine/record/hrenameinfo.h"
#include "engine/system/hfilesystem.h"

namespace {

// Line output in large writes; 100,000 lines must not cost more than the renames.
class Output
{
public:
    // line() flushes only once the buffer has passed kChunk. The extra 4096 bytes let a short line
    // that starts just below the limit fit without a reallocation.
    explicit Output(QIODevice *device) : m_device(device) { m_buffer.reserve(kChunk + 4096); }
    // A failure here can no longer be reported, so writeReport() flushes by itself before it asks
    // complete().
    ~Output() { flush(); }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    // Fields separated by tabs, encoded straight into the buffer; a tab or a
    // line break inside a field (a name may hold any of them) is escaped, so
    // that a line stays one entry.
    void line(std::initializer_list<QStringView> fields)
    {
        bool first = true;
        for (const QStringView field : fields) {
            if (!first)
                m_buffer += '\t';
            first = false;
            // A field with nothing to escape is encoded directly, without building a temporary
            // string.
            if (needsEscape(field))
                append(escaped(field));
            else
                append(field);
        }
        m_buffer += '\n';
        if (m_buffer.size() > kChunk)
            flush();
    }
    void write(const QByteArray &data)
    {
        // Buffered lines go out first, or the data would overtake them. The data itself is not
        // escaped here.
        flush();
        put(data);
    }
    void flush()
    {
        if (m_buffer.isEmpty())
            return;
        put(m_buffer);
        // resize(0) keeps the reserved memory for the next lines, which clear() would give up.
        m_buffer.resize(0);
    }
    // Every byte reached the device.
    bool complete() const { return m_complete; }
    static QString field(QStringView text)
    {
        return needsEscape(text) ? escaped(text) : text.toString();
    }

private:
    static constexpr qsizetype kChunk = 64 * 1024;

    void put(const QByteArray &data)
    {
        // A short count or -1 means failure. After the first one nothing more is written, so the
        // output ends there instead of going on behind a gap, and m_complete stays false.
        if (m_complete && m_device->write(data) != data.size())
            m_complete = false;
    }

    // C0 controls, DEL and the C1 controls a terminal may act on, the
    // backslash that starts an escape, and the bytes of a name that are no
    // UTF-8 (read as U+DC80..U+DCFF).
    static bool isSpecial(char16_t c)
    {
        return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || c == u'\\' ||
               (c >= 0xdc80 && c <= 0xdcff);
    }
    static bool needsEscape(QStringView text)
    {
        for (const QChar c : text) {
            if (isSpecial(c.unicode()))
                return true;
        }
        return false;
    }
    static QString escaped(QStringView text)
    {
        QString out;
        out.reserve(text.size() + 8);
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (!isSpecial(u)) {
                out += c;
                continue;
            }
            switch (u) {
            case u'\\':
                out += QLatin1String("\\\\");
                break;
            case u'\t':
                out += QLatin1String("\\t");
                break;
            case u'\n':
                out += QLatin1String("\\n");
                break;
            case u'\r':
                out += QLatin1String("\\r");
                break;
            default:
                if (u >= 0xdc80) // a byte of the name as it stands on disk
                    out += QLatin1String("\\x") + QString::number(u - 0xdc00, 16).toUpper();
                else
                    out += u < 0x80 ? QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'))
                                    : QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            }
        }
        return out;
    }

    void append(QStringView text)
    {
        const qsizetype at = m_buffer.size();
        // requiredSpace() is an upper bound: the buffer grows by that much and is then cut back to
        // where the encoder stopped. data() must be called after the resize, which may move the
        // buffer.
        m_buffer.resize(at + m_encoder.requiredSpace(text.size()));
        const char *end = m_encoder.appendToBuffer(m_buffer.data() + at, text);
        m_buffer.resize(end - m_buffer.constData());
    }

    QIODevice *m_device;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_buffer;
    bool m_complete = true;
};

// A path's bytes as the system spells them, percent-encoded (RFC 3986; '/' kept).
QString percentBytes(const QString &path)
{
    return QString::fromLatin1(HFileSystem::encodeName(path).toPercentEncoding("/"));
}

// Whether a row's own name changes: an entry that only goes along with its
// renamed directory keeps its name, though its path changes.
bool ownNameChanges(const HRenameInfo &info)
{
    // A row without an old name is a directory (jsonRow() tells them apart the same way), so its
    // name is cut from the path. a/b becoming c/b compares b with b: no change. In a path without
    // a slash lastIndexOf() gives -1, and the whole path is compared.
    if (!info.oldName().isEmpty())
        return info.oldName() != info.newName();
    const QString o = info.oldPath();
    const QString n = info.newPath();
    return QStringView(o).mid(o.lastIndexOf(QLatin1Char('/')) + 1) !=
           QStringView(n).mid(n.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString summaryLine(const CliCounts &c, bool executed)
{
    // found includes the filtered rows and shown does not. This part and those below are left out
    // when their count is zero.
    const QString hidden =
        c.found > c.shown ? QStringLiteral("，%1 项被过滤").arg(c.found - c.shown) : QString();
    QString refused;
    if (c.conflict > 0)
        refused += QStringLiteral("，%1 %2").arg(statusText(HOutcome::Conflict)).arg(c.conflict);
    if (c.invalid > 0)
        refused += QStringLiteral("，%1 %2").arg(statusText(HOutcome::Invalid)).arg(c.invalid);
    if (c.cancelled > 0)
        refused += QStringLiteral("，%1 %2").arg(statusText(HOutcome::Cancelled)).arg(c.cancelled);
    if (c.unreadable > 0)
        refused += QStringLiteral("，%1 个目录无法读取").arg(c.unreadable);
    if (executed) {
        // Each arg() call fills the lowest markers still open, so the calls must stay in the order
        // %1 to %9.
        return QStringLiteral("共 %1 项%2：%3 %4，%5 %6，%7 %8%9")
            .arg(c.found)
            .arg(hidden, statusText(HOutcome::Renamed))
            .arg(c.renamed)
            .arg(statusText(HOutcome::Unchanged))
            .arg(c.unchanged)
            .arg(statusText(HOutcome::Failed))
            .arg(c.failed)
            .arg(refused);
    }
    // Refused rows change no name.
    const int refusedCount = c.conflict + c.invalid;
    // With 10 rows shown and 6 changed, 2 of them refused, this says 4 will be renamed and 4 stay;
    // the refused 2 are listed apart.
    return QStringLiteral("共 %1 项%2：%3 项将改名，%4 项不变%5（预览，未改名）")
        .arg(c.found)
        .arg(hidden)
        .arg(c.changed - refusedCount)
        .arg(c.shown - c.changed)
        .arg(refused);
}

namespace {

void count(CliCounts &c, const HRenameInfo &info, HOutcome outcome)
{
    // Each comparison adds 0 or 1. A row with the outcome Preview raises only shown and, if its
    // name differs, changed.
    ++c.shown;
    c.changed += ownNameChanges(info);
    c.renamed += outcome == HOutcome::Renamed;
    c.unchanged += outcome == HOutcome::Unchanged;
    c.failed += outcome == HOutcome::Failed;
    c.conflict += outcome == HOutcome::Conflict;
    c.invalid += outcome == HOutcome::Invalid;
    c.cancelled += outcome == HOutcome::Cancelled;
}

QJsonObject jsonRow(const HRenameInfo &info, const QString &from, const QString &to,
                    HOutcome outcome, const QString &why)
{
    QJsonObject row{{QStringLiteral("type"),
                     info.oldName().isEmpty() ? QStringLiteral("dir") : QStringLiteral("file")},
                    {QStringLiteral("old"), HFileSystem::shownName(from)},
                    {QStringLiteral("new"), HFileSystem::shownName(to)},
                    {QStringLiteral("status"), outcomeKey(outcome)},
                    {QStringLiteral("reason"), HFileSystem::shownName(why)}};
    // JSON text is Unicode: the bytes of a name that is no UTF-8 go
    // alongside, so that two such names stay apart.
    if (HFileSystem::hasRawBytes(from) || HFileSystem::hasRawBytes(to)) {
        // Both spellings are added even when only one name needs it, so a script finds the pair or
        // neither. A byte E9 reads %E9 here.
        row.insert(QStringLiteral("old_bytes"), percentBytes(from));
        row.insert(QStringLiteral("new_bytes"), percentBytes(to));
    }
    return row;
}

void textLine(Output &output, bool executed, HOutcome outcome, const QString &from,
              const QString &to, const QString &why)
{
    // The column order depends on the mode: an executed row starts with its status, while a
    // preview row starts with the two names and adds status and reason only where the outcome is
    // not Preview.
    if (executed) {
        if (why.isEmpty())
            output.line({statusText(outcome), from, to});
        else
            output.line({statusText(outcome), from, to, why});
    } else if (outcome != HOutcome::Preview) {
        // Refused, or left as it is for want of something a rule needs.
        output.line({from, to, statusText(outcome), why});
    } else {
        output.line({from, to});
    }
}

QJsonObject jsonDocument(const CliCounts &c, bool executed, const QString &top,
                         const QJsonArray &entries)
{
    QJsonObject summary{
        {QStringLiteral("found"), c.found},       {QStringLiteral("hidden"), c.found - c.shown},
        {QStringLiteral("shown"), c.shown},       {QStringLiteral("changed"), c.changed},
        {QStringLiteral("conflict"), c.conflict}, {QStringLiteral("invalid"), c.invalid}};
    // A preview has no such results, so these keys are missing from its summary instead of being
    // zero.
    if (executed) {
        summary.insert(QStringLiteral("renamed"), c.renamed);
        summary.insert(QStringLiteral("unchanged"), c.unchanged);
        summary.insert(QStringLiteral("failed"), c.failed);
        summary.insert(QStringLiteral("cancelled"), c.cancelled);
    }
    summary.insert(QStringLiteral("unreadable"), c.unreadable);
    return QJsonObject{
        {QStringLiteral("mode"), executed ? QStringLiteral("execute") : QStringLiteral("preview")},
        {QStringLiteral("top"), HFileSystem::shownName(top)},
        {QStringLiteral("entries"), entries},
        {QStringLiteral("summary"), summary}};
}

} // namespace

CliCounts writeReport(const CliRunner &runner, const QString &top, bool executed, CliFormat format,
                      QIODevice *out)
{
    const bool json = format == CliFormat::Json;
    CliCounts c;
    c.found = runner.count();
    c.unreadable = int(runner.unreadable().size());
    QJsonArray entries;
    Output output(out);
    // Each path is built once, for the line and the count.
    for (int i = 0; i < runner.count(); ++i) {
        // A filtered row gets no line and is counted in found alone.
        if (!runner.isVisible(i))
            continue;
        const HRenameInfo &info = *runner.entry(i);
        const QString from = CliRunner::relativeOld(info);
        const QString to = CliRunner::relativeNew(info);
        const HOutcome outcome = runner.outcome(i);
        count(c, info, outcome);
        const QString why = runner.reason(i);
        if (json)
            entries.append(jsonRow(info, from, to, outcome, why));
        else
            textLine(output, executed, outcome, from, to, why);
    }
    // Text lines have been going out during the loop, but the JSON rows are held in memory until
    // here, because they form one document with the summary.
    if (json)
        output.write(
            QJsonDocument(jsonDocument(c, executed, top, entries)).toJson(QJsonDocument::Indented));
    else
        output.line({summaryLine(c, executed)});
    // complete() covers only what was handed to the device, so the last partial buffer must go out
    // before it is asked.
    output.flush();
    c.written = output.complete();
    return c;
}

QString escapedText(QStringView text)
{
    // Gives messages outside the report the same escapes: prepareEntries() uses it for paths left
    // out, so that a line break in a name cannot split the warning.
    return Output::field(text);
}
