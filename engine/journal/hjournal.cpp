#include "engine/journal/hjournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <charconv>

namespace {

// Version 2 gives each step the entry's birth time; version 1 is still read.
const QByteArray kMagic = QByteArrayLiteral("zelvane-journal 2");
const QByteArray kMagic1 = QByteArrayLiteral("zelvane-journal 1");
const QString kSuffix = QStringLiteral(".journal");
// Parts of the header written between two test points: a kill can land in any.
const qsizetype kChunk = 64 * 1024;
const qsizetype kMarkBuffer = 4096;

bool isPlain(uchar c)
{
    return c > 0x20 && c < 0x7f && c != '%';
}

// Every byte a name may hold survives; spaces separate the fields.
void appendEncoded(QByteArray &out, const QByteArray &bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    if (bytes == "-") {
        out += "%2D"; // "-" alone stands for no name
        return;
    }
    // Written through a pointer into room for the worst case: the journal of
    // a large execution holds hundreds of thousands of names.
    const qsizetype at = out.size();
    out.resize(at + 3 * bytes.size());
    char *to = out.data() + at;
    for (const char ch : bytes) {
        const uchar c = uchar(ch);
        if (isPlain(c)) {
            *to++ = ch;
        } else {
            *to++ = '%';
            *to++ = hex[c >> 4];
            *to++ = hex[c & 15];
        }
    }
    out.truncate(to - out.constData());
}

// Decimal digits, at least `width` of them, without a QByteArray for each.
template <typename Number> void appendNumber(QByteArray &out, Number value, int width = 0)
{
    char digits[24];
    const char *end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (qsizetype size = end - digits; size < width; ++size)
        out += '0';
    out.append(digits, end - digits);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool decode(const QByteArray &field, QByteArray *out)
{
    out->clear();
    out->reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c != '%') {
            if (!isPlain(uchar(c)))
                return false;
            *out += c;
            continue;
        }
        if (i + 2 >= field.size())
            return false;
        const int high = hexValue(field.at(i + 1));
        const int low = hexValue(field.at(i + 2));
        if (high < 0 || low < 0)
            return false;
        *out += char(high * 16 + low);
        i += 2;
    }
    return true;
}

// One component of a path: no separator, no NUL, not "." or "..".
bool isName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') &&
           !name.contains('\0');
}

// The components of an absolute path; false for a relative one or one that
// climbs with "." or "..". Doubled separators are harmless and vanish.
bool components(const QByteArray &path, QList<QByteArray> *parts)
{
    parts->clear();
    if (!path.startsWith('/') || path.contains('\0'))
        return false;
    const QList<QByteArray> all = path.split('/');
    for (const QByteArray &part : all) {
        if (part.isEmpty())
            continue;
        if (part == "." || part == "..")
            return false;
        parts->append(part);
    }
    return true;
}

// "-" for none, else seconds (negative before 1970) '.' nine digits of nanoseconds.
bool toBirth(const QByteArray &field, HEntryStamp *stamp)
{
    stamp->hasBirth = false;
    if (field == "-")
        return true;
    const qsizetype dot = field.indexOf('.');
    const QByteArray nanos = field.mid(dot + 1);
    QByteArray seconds = field.left(dot);
    const bool negative = seconds.startsWith('-');
    if (negative)
        seconds.remove(0, 1);
    if (dot < 0 || nanos.size() != 9 || seconds.isEmpty() || seconds.size() > 18)
        return false;
    for (const char c : seconds + nanos) {
        if (c < '0' || c > '9')
            return false;
    }
    stamp->hasBirth = true;
    stamp->birthSeconds = (negative ? -1 : 1) * seconds.toLongLong();
    stamp->birthNanoseconds = quint32(nanos.toUInt());
    return stamp->birthNanoseconds < 1000000000u;
}

void appendBirth(QByteArray &out, const HEntryStamp &stamp)
{
    if (!stamp.hasBirth) {
        out += '-';
        return;
    }
    appendNumber(out, stamp.birthSeconds);
    out += '.';
    appendNumber(out, stamp.birthNanoseconds, 9);
}

bool toNumber(const QByteArray &field, quint64 *value)
{
    if (field.isEmpty() || field.size() > 20)
        return false;
    for (const char c : field) {
        if (c < '0' || c > '9')
            return false;
    }
    bool ok = false;
    *value = field.toULongLong(&ok, 10);
    return ok;
}

} // namespace

HJournal::TestHook HJournal::s_hook = nullptr;

void HJournal::setTestHook(TestHook hook)
{
    s_hook = hook;
}

HJournal::HJournal() = default;

HJournal::~HJournal()
{
    flushMarks();
}

QString HJournal::directory()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory rules: a relative path is to be ignored.
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(state + QStringLiteral("/zelvane/journal"));
}

bool HJournal::list(QStringList *paths, QString *error)
{
    paths->clear();
    const QString dir = directory();
    const QFileInfo info(dir);
    if (!info.exists()) {
        // A missing directory holds no journal; anything else in its way is an error.
        for (QFileInfo up(info.path()); !up.isRoot(); up = QFileInfo(up.path())) {
            if (up.exists() && !up.isDir()) {
                *error = QStringLiteral("无法读取日志目录 %1：%2 不是目录").arg(dir, up.filePath());
                return false;
            }
            if (up.exists())
                break;
        }
        return true;
    }
    if (!info.isDir()) {
        *error = QStringLiteral("无法读取日志目录 %1：它不是目录").arg(dir);
        return false;
    }
    if (!info.isReadable() || !info.isExecutable()) {
        *error = QStringLiteral("无法读取日志目录 %1：没有权限").arg(dir);
        return false;
    }
    // Names carry the journals' own sequence (older versions' names begin with
    // the time and sort before them), so their order is the executions' order.
    const QStringList names =
        QDir(dir).entryList({QLatin1Char('*') + kSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names)
        paths->append(dir + QLatin1Char('/') + name);
    return true;
}

namespace {

struct Marks
{
    bool started = false; // "begin" or a "done" among the last lines
    bool complete = false;
    bool undone = false;
    bool kept = false;
};

// The marks that settle a journal's state are its last lines.
bool readMarks(const QString &path, Marks *marks)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    file.seek(qMax<qint64>(0, size - 4096));
    QByteArray tail = file.read(4096);
    tail.truncate(tail.lastIndexOf('\n') + 1);
    if (size > 4096)
        tail.remove(0, tail.indexOf('\n') + 1); // begins inside a line
    for (const QByteArray &line : tail.split('\n')) {
        marks->complete = marks->complete || line == "complete";
        marks->undone = marks->undone || line == "undone";
        marks->kept = marks->kept || line == "kept";
        marks->started = marks->started || line.startsWith("begin ") || line.startsWith("done ");
    }
    return true;
}

} // namespace

QStringList HJournal::unfinished()
{
    QStringList paths;
    QString ignored;
    if (!list(&paths, &ignored))
        return QStringList();
    QStringList result;
    for (const QString &path : std::as_const(paths)) {
        Marks marks;
        if (readMarks(path, &marks) && marks.started && !marks.complete && !marks.undone &&
            !marks.kept && !HFileSystem::isLocked(QFile::encodeName(path)))
            result << path;
    }
    return result;
}

QString HJournal::latestUndoable()
{
    QStringList paths;
    QString ignored;
    if (!list(&paths, &ignored) || paths.isEmpty())
        return QString();
    Marks marks;
    if (!readMarks(paths.last(), &marks) || marks.undone ||
        !(marks.started || marks.complete || marks.kept))
        return QString();
    return paths.last();
}

bool HJournal::load(const QString &path, QString *error)
{
    // A path given by hand may name a pipe, which would block the open, or a
    // device without end, which would fill memory: only a file of a journal's
    // size is read.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        *error = QStringLiteral("日志 %1 不是普通文件").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法读取日志 %1：%2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > kMaxBytes) {
        *error = QStringLiteral("日志 %1 太大（超过 %2 MiB），不是本程序的日志")
                     .arg(path)
                     .arg(kMaxBytes / (1024 * 1024));
        return false;
    }
    // read(n) reserves n bytes at once: ask only for what the file holds (and
    // one byte more, to notice a file that grew past the limit).
    const QByteArray data = file.read(qMin<qint64>(file.size(), kMaxBytes) + 1);
    if (file.error() != QFileDevice::NoError || data.size() > kMaxBytes) {
        *error = QStringLiteral("无法读取日志 %1：%2").arg(path, file.errorString());
        return false;
    }
    QString why;
    if (!parse(data, &why)) {
        *error = QStringLiteral("日志 %1 无效：%2").arg(path, why);
        return false;
    }
    m_path = path;
    return true;
}

bool HJournal::parse(const QByteArray &data, QString *error)
{
    m_path.clear();
    m_top.clear();
    m_time = QDateTime();
    m_steps.clear();
    m_begun = m_complete = m_stopped = m_undone = m_kept = false;
    m_doneCount = 0;

    // What follows the last newline is a line the writer did not finish.
    const qsizetype end = data.lastIndexOf('\n') + 1;
    QList<QByteArray> topParts;
    QByteArray dir;
    qsizetype dirDepth = -1;
    qsizetype lineNo = 0;
    bool withBirth = true;
    QByteArray field[8];
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("第 %1 行：%2").arg(lineNo).arg(why);
        m_steps.clear();
        return false;
    };
    for (qsizetype at = 0; at < end;) {
        const qsizetype next = data.indexOf('\n', at);
        const QByteArray line = data.mid(at, next - at);
        at = next + 1;
        ++lineNo;
        if (lineNo == 1) {
            if (line != kMagic && line != kMagic1)
                return fail(QStringLiteral("不是 Zelvane 的改名日志"));
            withBirth = line == kMagic;
            continue;
        }
        const QList<QByteArray> fields = line.split(' ');
        const QByteArray &kind = fields.first();
        const qsizetype count = fields.size() - 1;
        for (qsizetype i = 0; i < count && i < 8; ++i)
            field[i] = fields.at(i + 1);
        const auto fieldCount = [&](qsizetype wanted) {
            return count == wanted;
        };

        if (kind == "time") {
            if (!fieldCount(1) || m_time.isValid())
                return fail(QStringLiteral("时间记录无效"));
            m_time = QDateTime::fromString(QString::fromLatin1(field[0]), Qt::ISODateWithMs);
            if (!m_time.isValid())
                return fail(QStringLiteral("时间无效"));
        } else if (kind == "top") {
            if (!fieldCount(1) || !m_top.isEmpty() || !decode(field[0], &m_top) ||
                !components(m_top, &topParts))
                return fail(QStringLiteral("顶层目录必须是一个绝对路径，不能含有 . 或 .."));
        } else if (kind == "dir") {
            if (m_top.isEmpty() || m_begun)
                return fail(QStringLiteral("目录记录的位置不对"));
            QList<QByteArray> parts;
            if (!fieldCount(1) || !decode(field[0], &dir) || !components(dir, &parts))
                return fail(QStringLiteral("目录必须是一个绝对路径，不能含有 . 或 .."));
            if (parts.size() < topParts.size() || parts.mid(0, topParts.size()) != topParts)
                return fail(QStringLiteral("目录不在改名的顶层目录之内"));
            dirDepth = parts.size();
        } else if (kind == "step") {
            if (dirDepth < 0 || m_begun)
                return fail(QStringLiteral("改名步骤的位置不对"));
            if (!fieldCount(withBirth ? 8 : 7))
                return fail(QStringLiteral("改名步骤的字段个数不对"));
            HJournalStep step;
            step.dir = dir;
            quint64 type = 0;
            if ((field[0] != "f" && field[0] != "d") || !toNumber(field[1], &step.stamp.device) ||
                !toNumber(field[2], &step.stamp.inode) || !toNumber(field[3], &type) ||
                type > 0xffffffffu || (withBirth && !toBirth(field[4], &step.stamp)))
                return fail(QStringLiteral("改名步骤的条目标识无效"));
            step.isDir = field[0] == "d";
            step.stamp.type = quint32(type);
            const QByteArray *names = field + (withBirth ? 5 : 4);
            const bool hasTemp = names[2] != "-";
            if (!decode(names[0], &step.from) || !decode(names[1], &step.to) ||
                (hasTemp && !decode(names[2], &step.temp)))
                return fail(QStringLiteral("名称的编码无效"));
            if (!isName(step.from) || !isName(step.to) || (hasTemp && !isName(step.temp)))
                return fail(QStringLiteral("名称无效：不能为空、. 或 ..，不能含有 /"));
            if (step.from == step.to || step.temp == step.from || step.temp == step.to)
                return fail(QStringLiteral("改名步骤的名称重复"));
            m_steps.push_back(std::move(step));
        } else if (kind == "begin") {
            quint64 n = 0;
            if (m_begun || !fieldCount(1) || !toNumber(field[0], &n) ||
                n != quint64(m_steps.size()))
                return fail(QStringLiteral("步骤数与记录不符"));
            if (m_top.isEmpty() || !m_time.isValid())
                return fail(QStringLiteral("缺少顶层目录或时间"));
            m_begun = true;
        } else if (kind == "done") {
            quint64 n = 0;
            if (!m_begun || !fieldCount(1) || !toNumber(field[0], &n) ||
                n >= quint64(m_steps.size()))
                return fail(QStringLiteral("进度记录无效"));
            ++m_doneCount;
        } else if (kind == "stopped") {
            if (!m_begun || m_complete || count != 0)
                return fail(QStringLiteral("状态记录无效"));
            m_stopped = true;
        } else if (kind == "complete") {
            if (!m_begun || count != 0)
                return fail(QStringLiteral("状态记录无效"));
            m_complete = true;
        } else if (kind == "undone" || kind == "kept") {
            // Also for a journal whose writer died before it began.
            if (count != 0)
                return fail(QStringLiteral("状态记录无效"));
            (kind == "undone" ? m_undone : m_kept) = true;
        } else {
            return fail(QStringLiteral("无法识别的记录"));
        }
    }
    if (lineNo == 0) {
        ++lineNo;
        return fail(QStringLiteral("日志是空的"));
    }
    m_doneCount = qMin(m_doneCount, qsizetype(m_steps.size()));
    m_whole = end;
    return true;
}

HJournal::State HJournal::state() const
{
    if (m_undone)
        return State::Undone;
    if (m_complete)
        return m_stopped ? State::Stopped : State::Complete;
    if (!m_path.isEmpty() && HFileSystem::isLocked(QFile::encodeName(m_path)))
        return State::Running;
    return m_begun ? State::Incomplete : State::NotStarted;
}

QString HJournal::stateText(State state)
{
    switch (state) {
    case State::NotStarted:
        return QStringLiteral("未开始");
    case State::Running:
        return QStringLiteral("正在改名");
    case State::Incomplete:
        return QStringLiteral("未完成");
    case State::Complete:
        return QStringLiteral("已完成");
    case State::Stopped:
        return QStringLiteral("已中止");
    case State::Undone:
        return QStringLiteral("已撤销");
    }
    return QString();
}

namespace {

// One more than the highest sequence number among the journals' names.
qint64 nextSequence(const QString &dir)
{
    qint64 last = 0;
    const QStringList names =
        QDir(dir).entryList({QStringLiteral("s*") + kSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        bool ok = false;
        const qint64 n = QStringView(name).mid(1, name.size() - 1 - kSuffix.size()).toLongLong(&ok);
        if (ok)
            last = qMax(last, n);
    }
    return last + 1;
}

} // namespace

bool HJournal::begin(const QByteArray &top, std::vector<HJournalStep> steps, QString *error)
{
    const QString dir = directory();
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("无法建立日志目录 %1").arg(dir);
        return false;
    }
    m_time = QDateTime::currentDateTimeUtc();
    m_top = top;
    m_steps = std::move(steps);
    m_begun = m_complete = m_stopped = m_undone = m_kept = false;
    m_doneCount = 0;

    QByteArray text;
    text.reserve(qsizetype(m_steps.size()) * 80 + 256);
    text += kMagic;
    text += "\ntime ";
    text += m_time.toString(Qt::ISODateWithMs).toLatin1();
    text += "\ntop ";
    appendEncoded(text, m_top);
    text += '\n';
    const QByteArray *lastDir = nullptr;
    for (const HJournalStep &step : m_steps) {
        if (!lastDir || *lastDir != step.dir) {
            text += "dir ";
            appendEncoded(text, step.dir);
            text += '\n';
            lastDir = &step.dir;
        }
        text += step.isDir ? "step d " : "step f ";
        appendNumber(text, step.stamp.device);
        text += ' ';
        appendNumber(text, step.stamp.inode);
        text += ' ';
        appendNumber(text, step.stamp.type);
        text += ' ';
        appendBirth(text, step.stamp);
        text += ' ';
        appendEncoded(text, step.from);
        text += ' ';
        appendEncoded(text, step.to);
        text += ' ';
        if (step.temp.isEmpty())
            text += '-';
        else
            appendEncoded(text, step.temp);
        text += '\n';
    }
    text += "begin ";
    text += QByteArray::number(qsizetype(m_steps.size()));
    text += '\n';

    // Named by a sequence number, not by the clock, which may go back: the
    // names sort as the executions ran. Creating the name is exclusive, so two
    // processes that picked one number end with two.
    qint64 sequence = nextSequence(dir);
    auto file = std::make_unique<HAppendFile>();
    int failure = EEXIST;
    for (int tries = 0; tries < 100 && failure == EEXIST; ++tries, ++sequence) {
        m_path = dir + QStringLiteral("/s%1").arg(sequence, 12, 10, QLatin1Char('0')) + kSuffix;
        failure = file->create(QFile::encodeName(m_path));
    }
    for (qsizetype at = 0; failure == 0 && at < text.size(); at += kChunk) {
        testPoint(TestPoint::Writing);
        failure = file->append(text.constData() + at, qMin(kChunk, text.size() - at));
    }
    if (failure == 0)
        failure = file->sync();
    if (failure == 0)
        failure = HFileSystem::syncDir(QFile::encodeName(dir));
    if (failure != 0) {
        *error =
            QStringLiteral("无法写入撤销日志 %1：%2").arg(m_path, HFileSystem::errorText(failure));
        if (file->isOpen()) {
            file->close();
            QFile::remove(m_path);
        }
        m_path.clear();
        return false;
    }
    m_file = std::move(file);
    m_begun = true;
    m_whole = text.size();
    prune();
    return true;
}

void HJournal::prune() const
{
    QStringList paths;
    QString ignored;
    if (!list(&paths, &ignored))
        return;
    // Only finished journals count and go. One whose execution did not end
    // (killed, or kept when its undo was offered) stays whatever its age: its
    // entries may wait under temporary names for its undo.
    QStringList finished;
    for (const QString &path : std::as_const(paths)) {
        Marks marks;
        if (path != m_path && readMarks(path, &marks) &&
            (marks.complete || marks.undone || !marks.started))
            finished << path;
    }
    // The journal being written counts among the kept.
    const qsizetype keep = kKept - (m_path.isEmpty() ? 0 : 1);
    for (qsizetype i = 0; i + keep < finished.size(); ++i) {
        // One still being written is never taken from its execution.
        if (!HFileSystem::isLocked(QFile::encodeName(finished.at(i))))
            QFile::remove(finished.at(i));
    }
}

void HJournal::markDone(qsizetype step)
{
    if (!m_file)
        return;
    m_pending += "done ";
    appendNumber(m_pending, step);
    m_pending += '\n';
    ++m_doneCount;
    if (m_pending.size() >= kMarkBuffer)
        flushMarks();
}

void HJournal::flushMarks()
{
    if (m_file && !m_pending.isEmpty() && m_writeFailure.isEmpty())
        noteFailure(m_file->append(m_pending.constData(), m_pending.size()));
    m_pending.clear();
}

void HJournal::noteFailure(int error)
{
    if (error != 0 && m_writeFailure.isEmpty())
        m_writeFailure =
            QStringLiteral("无法写入撤销日志 %1：%2").arg(m_path, HFileSystem::errorText(error));
}

void HJournal::finish(bool stopped)
{
    if (!m_file)
        return;
    // After a failed write the end would follow a gap: the journal stays
    // unfinished, and its undo goes by what is on disk.
    if (stopped)
        m_pending += "stopped\n";
    m_pending += "complete\n";
    m_stopped = stopped;
    flushMarks();
    if (m_writeFailure.isEmpty())
        noteFailure(m_file->sync());
    m_complete = m_writeFailure.isEmpty();
    m_file.reset();
}

bool HJournal::hold(QString *error)
{
    if (m_file)
        return true;
    if (m_path.isEmpty()) {
        *error = QStringLiteral("没有日志");
        return false;
    }
    auto file = std::make_unique<HAppendFile>();
    const int failure = file->open(QFile::encodeName(m_path));
    if (failure != 0) {
        *error = failure == EWOULDBLOCK
                     ? QStringLiteral("这次改名仍在进行中，或正被另一个程序撤销：%1").arg(m_path)
                     : QStringLiteral("无法打开日志 %1：%2")
                           .arg(m_path, HFileSystem::errorText(failure));
        return false;
    }
    // Read again under the lock: what it says now is what counts.
    const QString path = m_path;
    if (!load(path, error))
        return false;
    // A line the dead writer left half-written would run into the next mark.
    const int cut = file->truncate(m_whole);
    if (cut != 0) {
        *error = QStringLiteral("无法写入日志 %1：%2").arg(m_path, HFileSystem::errorText(cut));
        return false;
    }
    m_file = std::move(file);
    return true;
}

bool HJournal::appendMark(const QByteArray &line, QString *error)
{
    if (!hold(error))
        return false;
    flushMarks();
    int failure = m_file->append(line.constData(), line.size());
    if (failure == 0)
        failure = m_file->sync();
    if (failure != 0) {
        *error = QStringLiteral("无法写入日志 %1：%2").arg(m_path, HFileSystem::errorText(failure));
        return false;
    }
    return true;
}

bool HJournal::markUndone(QString *error)
{
    if (!appendMark(QByteArrayLiteral("undone\n"), error))
        return false;
    m_undone = true;
    return true;
}

bool HJournal::markKept(QString *error)
{
    if (!appendMark(QByteArrayLiteral("kept\n"), error))
        return false;
    m_kept = true;
    return true;
}
