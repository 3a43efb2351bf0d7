#include "app/qfiletreeitem.h"

#include <QBrush>
#include <QCollator>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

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

bool isTextColumn(int column)
{
    return column != ColSize && column != ColModified && column != ColCreated && column != ColDepth;
}

bool renamedAway(HOutcome outcome)
{
    return outcome == HOutcome::Renamed || outcome == HOutcome::Unchanged;
}

} // namespace

QFileTreeItem::QFileTreeItem() : QTreeWidgetItem(FileRowType) {}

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

void QFileTreeItem::setOutcome(HOutcome outcome, const QString &reason)
{
    m_outcome = outcome;
    if (outcome != HOutcome::Preview)
        m_tint = outcome;
    m_reason = reason;
    m_keyColumn = -1;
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
        return HRun::shownPath(info->oldPath());
    case ColName:
        return info->oldName();
    case ColNewPath:
        return HRun::shownPath(info->newPath());
    case ColNewName:
        return info->newName();
    case ColTop:
        return info->topPath();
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
    const HEntryFacts moved = HFileSystem::factsOf(QFile::encodeName(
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
            Qt::GlobalColor color = Qt::black;
            if (column == ColStatus && statusColor(m_tint, &color))
                return QBrush(color, Qt::SolidPattern);
            break;
        }
        case Qt::ToolTipRole:
            if (column == ColStatus && !m_reason.isEmpty())
                return m_reason;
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
    if (!isTextColumn(column)) {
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
    std::vector<std::pair<QCollatorSortKey, QFileTreeItem *>> keys;
    keys.reserve(size_t(count));
    // Neighbouring rows often show the same text (a folder's path): its key
    // is made once.
    QString lastText;
    std::optional<QCollatorSortKey> lastKey;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        if (item->type() != FileRowType)
            continue;
        auto *row = static_cast<QFileTreeItem *>(item);
        const QString text = row->cellText(column);
        if (!lastKey || text != lastText) {
            lastKey = collator().sortKey(text);
            lastText = text;
        }
        keys.emplace_back(*lastKey, row);
    }
    std::sort(keys.begin(), keys.end(),
              [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
    qint64 rank = 0;
    for (size_t j = 0; j < keys.size(); ++j) {
        if (j > 0 && keys[j - 1].first.compare(keys[j].first) != 0)
            ++rank;
        keys[j].second->m_key = rank;
        keys[j].second->m_keyColumn = column;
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
        if (isTextColumn(column))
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
