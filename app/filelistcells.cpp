#include "app/filelistcells.h"

#include <QBrush>
#include <QDateTime>
#include <QHash>
#include <QPair>

#include <cmath>
#include <limits>

#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"

namespace FileListCells {

namespace {

using Row = FileListModel::Row;

// "yyyy-MM-dd hh:mm:ss", as QDateTime::toString gives it, without parsing the
// format again for each row; an invalid time shows as empty text.
QString timeText(qint64 msecs)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs);
    const QDate d = time.date();
    const QTime t = time.time();
    if (d.year() < 0 || d.year() > 9999)
        return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    char buf[20];
    auto put = [&buf](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            buf[at + i] = char('0' + value % 10);
    };
    put(0, d.year(), 4);
    buf[4] = '-';
    put(5, d.month(), 2);
    buf[7] = '-';
    put(8, d.day(), 2);
    buf[10] = ' ';
    put(11, t.hour(), 2);
    buf[13] = ':';
    put(14, t.minute(), 2);
    buf[16] = ':';
    put(17, t.second(), 2);
    return QString::fromLatin1(buf, 19);
}

// Relative luminance and contrast ratio as WCAG defines them.
double luminance(const QColor &c)
{
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

bool renamedAway(HOutcome outcome)
{
    return outcome == HOutcome::Renamed || outcome == HOutcome::Unchanged;
}

// Read when first asked for and then kept by the record. An entry that an
// execution renamed before its row was ever shown is read where it is now,
// once: the record keeps that too.
HEntryFacts shownFacts(const Row &row)
{
    HRenameInfo *info = row.record.get();
    if (!info)
        return HEntryFacts();
    const HEntryFacts &facts = info->facts();
    if (facts.found || !renamedAway(row.outcome))
        return facts;
    const HEntryFacts moved = HFileSystem::factsOf(
        HFileSystem::encodeName(joinPath(info->topPath(), info->newPath(), info->newName())));
    if (moved.found)
        info->setFacts(moved);
    return moved;
}

// A size or time the entry no longer has sorts before every other.
constexpr qint64 kNone = std::numeric_limits<qint64>::min();

// The status column sorts by what the user has to look at: refusals and
// failures first (ascending), then rows not tried, then the rest; rows of one
// outcome stay together.
qint64 statusRank(HOutcome outcome)
{
    qint64 group = 2;
    switch (outcome) {
    case HOutcome::Conflict:
    case HOutcome::Invalid:
    case HOutcome::Failed:
    case HOutcome::UndoFailed:
        group = 0;
        break;
    case HOutcome::Cancelled:
        group = 1;
        break;
    default:
        break;
    }
    return group * kOutcomeCount + int(outcome);
}

QString shownName(const QString &raw)
{
    return HFileSystem::shownName(raw);
}

QString shownDir(const QString &raw)
{
    return HFileSystem::shownName(HRun::shownPath(raw));
}

// What a column is: its title; for a column of names or paths, the text as
// the record holds it and as the cell shows it (sorted by the shown text's
// rank, with a tooltip that spells out bytes that are no UTF-8); for any other,
// its text and its number to sort by.
struct ColumnDef
{
    const char *title;
    QString (*raw)(const HRenameInfo &);
    QString (*shown)(const QString &raw);
    QString (*text)(const Row &);
    qint64 (*number)(const Row &);
    Qt::Alignment alignment;
};

const ColumnDef kColumns[FileColumnCount] = {
    {"子目录", [](const HRenameInfo &r) { return r.oldPath(); }, shownDir, nullptr, nullptr,
     Qt::AlignLeft},
    {"文件名", [](const HRenameInfo &r) { return r.oldName(); }, shownName, nullptr, nullptr,
     Qt::AlignLeft},
    {"新子目录", [](const HRenameInfo &r) { return r.newPath(); }, shownDir, nullptr, nullptr,
     Qt::AlignLeft},
    {"新文件名", [](const HRenameInfo &r) { return r.newName(); }, shownName, nullptr, nullptr,
     Qt::AlignLeft},
    {"大小", nullptr, nullptr,
     [](const Row &row) {
         const HEntryFacts facts = shownFacts(row);
         return facts.found ? QString::number(facts.size) : QString();
     },
     [](const Row &row) {
         const HEntryFacts facts = shownFacts(row);
         return facts.found ? qint64(facts.size) : kNone;
     },
     Qt::AlignLeft},
    {"修改时间", nullptr, nullptr,
     [](const Row &row) {
         const HEntryFacts facts = shownFacts(row);
         return facts.found && facts.hasModified ? timeText(facts.modifiedMs) : QString();
     },
     [](const Row &row) {
         const HEntryFacts facts = shownFacts(row);
         return facts.found && facts.hasModified ? facts.modifiedMs : kNone;
     },
     Qt::AlignLeft},
    {"创建时间", nullptr, nullptr,
     [](const Row &row) {
         const HEntryFacts facts = shownFacts(row);
         return facts.found && facts.hasBirth ? timeText(facts.birthMs) : QString();
     },
     [](const Row &row) {
         const HEntryFacts facts = shownFacts(row);
         return facts.found && facts.hasBirth ? facts.birthMs : kNone;
     },
     Qt::AlignLeft},
    {"目录", [](const HRenameInfo &r) { return r.topPath(); }, shownName, nullptr, nullptr,
     Qt::AlignLeft},
    {"深度", nullptr, nullptr,
     [](const Row &row) {
         return row.record ? QString::number(row.record->depth()) : QString();
     },
     [](const Row &row) { return row.record ? qint64(row.record->depth()) : qint64(0); },
     Qt::AlignLeft},
    {"状态", nullptr, nullptr, [](const Row &row) { return statusText(row.outcome); },
     [](const Row &row) { return statusRank(row.outcome); }, Qt::AlignLeft},
};


QString cellText(const Row &row, int column)
{
    const ColumnDef &def = kColumns[column];
    if (def.raw)
        return row.record ? def.shown(def.raw(*row.record)) : QString();
    return def.text(row);
}

} // namespace

QString title(int column)
{
    return column >= 0 && column < FileColumnCount ? QString::fromUtf8(kColumns[column].title)
                                                   : QString();
}

bool ranked(int column)
{
    return kColumns[column].raw != nullptr;
}

QString rawText(int column, const HRenameInfo &record)
{
    return kColumns[column].raw(record);
}

ShownText shownText(int column)
{
    return kColumns[column].shown;
}

QString text(const Row &row, int column)
{
    return cellText(row, column);
}

qint64 number(const Row &row, int column)
{
    return kColumns[column].number(row);
}

QVariant data(const Row &row, int column, int role, const QColor &base)
{
    if (column < 0 || column >= FileColumnCount)
        return QVariant();
    const ColumnDef &def = kColumns[column];
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(def.alignment | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (column == ColStatus) {
            // A row renamed all the same where a rule lacked something is marked
            // as one that stays for want of it.
            const bool noted = row.outcome == HOutcome::Preview && !row.reason.isEmpty();
            const QColor colour = statusColour(noted ? HOutcome::Unchanged : row.outcome, base);
            if (colour.isValid())
                return QBrush(colour, Qt::SolidPattern);
        }
        break;
    case Qt::ToolTipRole:
        if (column == ColStatus)
            return row.reason.isEmpty() ? QVariant() : HFileSystem::escapedName(row.reason);
        if (def.raw && row.record) {
            // A name too long for its column shows its middle elided; the
            // tooltip is made only for the cell the pointer rests on. It
            // gives the bytes of a name that is no UTF-8 as \xFF.
            const QString raw = def.raw(*row.record);
            if (HFileSystem::hasRawBytes(raw))
                return HFileSystem::escapedName(raw);
            const QString text = def.shown(raw);
            if (!text.isEmpty())
                return text;
        }
        break;
    default:
        break;
    }
    return QVariant();
}

QColor statusColour(HOutcome outcome, const QColor &base)
{
    Qt::GlobalColor wanted = Qt::black;
    if (!statusColour(outcome, &wanted))
        return QColor();
    // Asked at every paint of a row in view: the few pairs are worked out once.
    static QHash<QPair<int, QRgb>, QColor> made;
    const QPair<int, QRgb> key(int(outcome), base.rgb());
    if (const auto it = made.constFind(key); it != made.cend())
        return *it;
    // The hue stays; the lightness moves away from the background's until the
    // word reads at WCAG's contrast for text.
    QColor colour(wanted);
    const bool darkBase = luminance(base) < 0.18;
    float hue = 0, saturation = 0, lightness = 0, alpha = 1;
    colour.getHslF(&hue, &saturation, &lightness, &alpha);
    const float step = darkBase ? 0.01f : -0.01f;
    while (contrast(colour, base) < 4.5 && (darkBase ? lightness < 1.0f : lightness > 0.0f)) {
        lightness = qBound(0.0f, lightness + step, 1.0f);
        colour.setHslF(hue, saturation, lightness, alpha);
    }
    made.insert(key, colour);
    return colour;
}

} // namespace FileListCells
