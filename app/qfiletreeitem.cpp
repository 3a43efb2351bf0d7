#include "app/qfiletreeitem.h"

#include <QBrush>
#include <QCollator>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QPair>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "app/sortranks.h"
#include "engine/record/hnaturalorder.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"

namespace {

bool keepOrder = false;

// "yyyy-MM-dd hh:mm:ss", as QDateTime::toString gives it, without parsing the
// format again for each row; an invalid time shows as empty text.
QString timeText(const QDateTime &time)
{
    if (!time.isValid())
        return QString();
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

const QCollator &collator()
{
    return HNaturalOrder::collator();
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

bool isTextColumn(int column)
{
    return column != ColSize && column != ColModified && column != ColCreated && column != ColDepth;
}

// The status column sorts by what the user has to look at: refusals and
// failures first (ascending), then rows not tried, then the rest; rows of one
// outcome stay together.
bool sortsAsText(int column)
{
    return isTextColumn(column) && column != ColStatus;
}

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

bool renamedAway(HOutcome outcome)
{
    return outcome == HOutcome::Renamed || outcome == HOutcome::Unchanged;
}

} // namespace

QFileTreeItem::QFileTreeItem() : QTreeWidgetItem(FileRowType) {}

QColor QFileTreeItem::statusColour(HOutcome outcome, const QColor &base)
{
    Qt::GlobalColor wanted = Qt::black;
    if (!statusColor(outcome, &wanted))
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

QFileTreeItem::~QFileTreeItem()
{
    if (autoDelete)
        delete renameInfo;
}

void QFileTreeItem::setRenameInfo(HRenameInfo *info, bool owns)
{
    renameInfo = info;
    autoDelete = owns;
    m_keyColumn = -1;
}

void QFileTreeItem::setSortRanks(std::shared_ptr<const SortRanks> ranks, int row)
{
    m_ranks = std::move(ranks);
    m_rankRow = row;
}

void QFileTreeItem::setOutcome(HOutcome outcome, const QString &reason)
{
    m_outcome = outcome;
    m_reason = reason;
    m_keyColumn = -1;
}

QString QFileTreeItem::recordText(int column) const
{
    const HRenameInfo *info = renameInfo;
    if (!info)
        return QString();
    switch (column) {
    case ColPath:
        return HRun::shownPath(info->oldPath());
    case ColName:
        return info->oldName();
    case ColNewPath:
        return HRun::shownPath(info->newPath());
    case ColNewName:
        return info->newName();
    case ColTop:
        return info->topPath();
    default:
        return QString();
    }
}

QString QFileTreeItem::cellText(int column) const
{
    if (column == ColStatus)
        return statusText(m_outcome);
    const HRenameInfo *info = renameInfo;
    if (!info)
        return QString();
    switch (column) {
    case ColPath:
    case ColName:
    case ColNewPath:
    case ColNewName:
    case ColTop:
        // A byte that is no UTF-8 shows as U+FFFD; the tooltip spells it out.
        return HFileSystem::shownName(recordText(column));
    case ColDepth:
        return QString::number(info->depth());
    default:
        break;
    }
    const HEntryFacts facts = shownFacts();
    if (!facts.found)
        return QString();
    switch (column) {
    case ColSize:
        return QString::number(facts.size);
    case ColModified:
        return facts.hasModified ? timeText(QDateTime::fromMSecsSinceEpoch(facts.modifiedMs))
                                 : QString();
    case ColCreated:
        return facts.hasBirth ? timeText(QDateTime::fromMSecsSinceEpoch(facts.birthMs)) : QString();
    default:
        return QString();
    }
}

// Read when first asked for and then kept by the record. An entry that an
// execution renamed before its row was ever shown is read where it is now,
// once: the record keeps that too.
HEntryFacts QFileTreeItem::shownFacts() const
{
    if (!renameInfo)
        return HEntryFacts();
    const HEntryFacts &facts = renameInfo->facts();
    if (facts.found || !renamedAway(m_outcome))
        return facts;
    const HEntryFacts moved = HFileSystem::factsOf(HFileSystem::encodeName(
        joinPath(renameInfo->topPath(), renameInfo->newPath(), renameInfo->newName())));
    if (moved.found)
        renameInfo->setFacts(moved);
    return moved;
}

QVariant QFileTreeItem::data(int column, int role) const
{
    if (column >= 0 && column < FileColumnCount) {
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return cellText(column);
        case Qt::ForegroundRole: {
            if (column != ColStatus)
                break;
            const QTreeWidget *tree = treeWidget();
            const QColor base = tree ? tree->palette().color(QPalette::Base) : QColor(Qt::white);
            const QColor colour = statusColour(m_outcome, base);
            if (colour.isValid())
                return QBrush(colour, Qt::SolidPattern);
            break;
        }
        case Qt::ToolTipRole:
            if (column == ColStatus) {
                if (!m_reason.isEmpty())
                    return HFileSystem::escapedName(m_reason);
            } else if (isTextColumn(column)) {
                // A name too long for its column shows its middle elided; the
                // tooltip is made only for the cell the pointer rests on. It
                // gives the bytes of a name that is no UTF-8 as \xFF.
                const QString raw = recordText(column);
                if (HFileSystem::hasRawBytes(raw))
                    return HFileSystem::escapedName(raw);
                const QString text = cellText(column);
                if (!text.isEmpty())
                    return text;
            }
            break;
        default:
            break;
        }
    }
    return QTreeWidgetItem::data(column, role);
}

qint64 QFileTreeItem::numberKey(int column) const
{
    if (column == ColDepth)
        return renameInfo ? renameInfo->depth() : 0;
    if (column == ColStatus)
        return statusRank(m_outcome);
    // A size or time the entry no longer has sorts before every other.
    constexpr qint64 none = std::numeric_limits<qint64>::min();
    const HEntryFacts facts = shownFacts();
    if (!facts.found)
        return none;
    if (column == ColSize)
        return facts.size;
    if (column == ColModified)
        return facts.hasModified ? facts.modifiedMs : none;
    return facts.hasBirth ? facts.birthMs : none;
}

void QFileTreeItem::makeSortKeys(const QTreeWidget *tree, int column)
{
    const int count = tree->topLevelItemCount();
    if (!sortsAsText(column)) {
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem *item = tree->topLevelItem(i);
            if (item->type() != FileRowType)
                continue;
            auto *row = static_cast<QFileTreeItem *>(item);
            row->m_key = row->numberKey(column);
            row->m_keyColumn = column;
        }
        return;
    }
    std::vector<QFileTreeItem *> rows;
    rows.reserve(size_t(count));
    // Ranks made elsewhere count when every row has them from one table.
    const SortRanks *ranked = nullptr;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->type() != FileRowType)
            continue;
        auto *row = static_cast<QFileTreeItem *>(item);
        if (rows.empty())
            ranked = row->m_ranks.get();
        else if (ranked != row->m_ranks.get())
            ranked = nullptr;
        rows.push_back(row);
    }
    if (ranked && ranked->ready(column)) {
        for (QFileTreeItem *row : rows) {
            row->m_key = ranked->rank(column, row->m_rankRow);
            row->m_keyColumn = column;
        }
        return;
    }
    std::vector<QString> texts;
    texts.reserve(rows.size());
    for (const QFileTreeItem *row : rows)
        texts.push_back(row->cellText(column));
    // A click before the ranking elsewhere was done: the window waits for this.
    const std::vector<qint32> ranks = HNaturalOrder::rankTexts(texts, {}, true);
    for (size_t j = 0; j < rows.size(); ++j) {
        rows[j]->m_key = ranks[j];
        rows[j]->m_keyColumn = column;
    }
}

bool QFileTreeItem::operator<(const QTreeWidgetItem &other) const
{
    if (keepOrder)
        return false;
    if (other.type() != FileRowType)
        return QTreeWidgetItem::operator<(other);
    const auto &that = static_cast<const QFileTreeItem &>(other);
    const QTreeWidget *tree = treeWidget();
    const int column = tree ? tree->sortColumn() : ColPath;
    if (!tree || that.treeWidget() != tree) {
        // Rows outside one list have no ranks to share.
        if (sortsAsText(column))
            return collator().compare(cellText(column), that.cellText(column)) < 0;
        return numberKey(column) < that.numberKey(column);
    }
    if (m_keyColumn != column || that.m_keyColumn != column)
        makeSortKeys(tree, column);
    return m_key < that.m_key;
}

QFileTreeItem::KeepOrder::KeepOrder()
{
    keepOrder = true;
}

QFileTreeItem::KeepOrder::~KeepOrder()
{
    keepOrder = false;
}
