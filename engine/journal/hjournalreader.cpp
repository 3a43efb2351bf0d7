#include "engine/journal/hjournal.h"

#include <QFile>
#include <QFileInfo>

#include "engine/journal/hjournalcodec.h"

using namespace HJournalCodec;

// What parse carries from one line to the next.
struct HJournal::Reading
{
    QList<QByteArray> topParts;
    QByteArray dir;          // of the steps that follow
    qsizetype dirDepth = -1; // before the first "dir"
    bool withBirth = true;
};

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
    readLeft();
    return true;
}

QString HJournal::leftPath(const QString &journalPath)
{
    return journalPath + QStringLiteral(".left");
}

// "left N", where an undo left steps; anything else there counts as none.
void HJournal::readLeft()
{
    QFile file(leftPath(m_path));
    if (m_undone || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray line = file.read(64).trimmed();
    bool ok = false;
    const qsizetype left = line.startsWith("left ") ? line.mid(5).toLongLong(&ok) : -1;
    if (ok && left > 0 && left <= qsizetype(m_steps.size()))
        m_left = left;
}

bool HJournal::parse(const QByteArray &data, QString *error)
{
    m_path.clear();
    m_top.clear();
    m_time = QDateTime();
    m_steps.clear();
    m_begun = m_complete = m_stopped = m_undone = m_kept = false;
    m_doneCount = 0;
    m_left = -1;

    // What follows the last newline is a line the writer did not finish.
    const qsizetype end = data.lastIndexOf('\n') + 1;
    Reading reading;
    qsizetype lineNo = 0;
    QString why;
    for (qsizetype at = 0; at < end && why.isEmpty();) {
        const qsizetype next = data.indexOf('\n', at);
        const QByteArray line = data.mid(at, next - at);
        at = next + 1;
        ++lineNo;
        if (lineNo > 1) {
            why = readLine(line, reading);
        } else {
            reading.withBirth = line == kMagic;
            if (!reading.withBirth && line != kMagic1)
                why = QStringLiteral("不是 Zelvane 的改名日志");
        }
    }
    if (lineNo == 0) {
        lineNo = 1;
        why = QStringLiteral("日志是空的");
    }
    if (!why.isEmpty()) {
        *error = QStringLiteral("第 %1 行：%2").arg(lineNo).arg(why);
        m_steps.clear();
        return false;
    }
    m_doneCount = qMin(m_doneCount, qsizetype(m_steps.size()));
    m_whole = end;
    return true;
}

// One line after the first; the reason where it does not fit.
QString HJournal::readLine(const QByteArray &line, Reading &reading)
{
    const QList<QByteArray> fields = line.split(' ');
    const QByteArray &kind = fields.first();
    if (kind == "time" || kind == "top" || kind == "dir")
        return readPlace(fields, reading);
    if (kind == "step") {
        if (reading.dirDepth < 0 || m_begun)
            return QStringLiteral("改名步骤的位置不对");
        HJournalStep step;
        step.dir = reading.dir;
        const QString why = readStep(fields, reading.withBirth, &step);
        if (why.isEmpty())
            m_steps.push_back(std::move(step));
        return why;
    }
    return readMark(fields);
}

// "time", "top" and "dir": where and when the steps that follow happened.
QString HJournal::readPlace(const QList<QByteArray> &fields, Reading &reading)
{
    const QByteArray &kind = fields.first();
    const bool oneField = fields.size() == 2;
    if (kind == "time") {
        if (!oneField || m_time.isValid())
            return QStringLiteral("时间记录无效");
        m_time = QDateTime::fromString(QString::fromLatin1(fields.at(1)), Qt::ISODateWithMs);
        if (!m_time.isValid())
            return QStringLiteral("时间无效");
    } else if (kind == "top") {
        if (!oneField || !m_top.isEmpty() || !decode(fields.at(1), &m_top) ||
            !components(m_top, &reading.topParts))
            return QStringLiteral("顶层目录必须是一个绝对路径，不能含有 . 或 ..");
    } else {
        if (m_top.isEmpty() || m_begun)
            return QStringLiteral("目录记录的位置不对");
        QList<QByteArray> parts;
        if (!oneField || !decode(fields.at(1), &reading.dir) || !components(reading.dir, &parts))
            return QStringLiteral("目录必须是一个绝对路径，不能含有 . 或 ..");
        const QList<QByteArray> &topParts = reading.topParts;
        if (parts.size() < topParts.size() || parts.mid(0, topParts.size()) != topParts)
            return QStringLiteral("目录不在改名的顶层目录之内");
        reading.dirDepth = parts.size();
    }
    return QString();
}

// The marks of progress and state that follow the steps.
QString HJournal::readMark(const QList<QByteArray> &fields)
{
    const QByteArray &kind = fields.first();
    const qsizetype count = fields.size() - 1;
    quint64 n = 0;
    if (kind == "begin") {
        if (m_begun || count != 1 || !toNumber(fields.at(1), &n) || n != quint64(m_steps.size()))
            return QStringLiteral("步骤数与记录不符");
        if (m_top.isEmpty() || !m_time.isValid())
            return QStringLiteral("缺少顶层目录或时间");
        m_begun = true;
    } else if (kind == "done") {
        if (!m_begun || count != 1 || !toNumber(fields.at(1), &n) || n >= quint64(m_steps.size()))
            return QStringLiteral("进度记录无效");
        ++m_doneCount;
    } else if (kind == "stopped") {
        if (!m_begun || m_complete || count != 0)
            return QStringLiteral("状态记录无效");
        m_stopped = true;
    } else if (kind == "complete") {
        if (!m_begun || count != 0)
            return QStringLiteral("状态记录无效");
        m_complete = true;
    } else if (kind == "undone" || kind == "kept") {
        // Also for a journal whose writer died before it began.
        if (count != 0)
            return QStringLiteral("状态记录无效");
        (kind == "undone" ? m_undone : m_kept) = true;
    } else {
        return QStringLiteral("无法识别的记录");
    }
    return QString();
}

HJournal::State HJournal::state() const
{
    if (m_undone)
        return State::Undone;
    if (m_left > 0)
        return State::PartlyUndone;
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
    case State::PartlyUndone:
        return QStringLiteral("部分撤销");
    case State::Undone:
        return QStringLiteral("已撤销");
    }
    return QString();
}