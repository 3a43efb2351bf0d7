#include "app/qfiletreeitem.h"

#include <QBrush>
#include <QCollator>
#include <QCollatorSortKey>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <limits>
#include <optional>

#include "engine/hrenameinfo.h"
#include "engine/hrun.h"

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

// The order of the user's language, digit runs compared as numbers. The C
// locale knows no such order (it compares code points), so a process without
// a language setting sorts as a Chinese desktop does.
const QCollator &collator()
{
    static const QCollator c = [] {
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::Chinese, QLocale::China);
        QCollator made(locale);
        made.setNumericMode(true);
        return made;
    }();
    return c;
}

bool isTextColumn(int column)
{
    return column != ColSize && column != ColModified && column != ColCreated &&
           column != ColDepth;
}

bool renamedAway(HOutcome outcome)
{
    return outcome == HOutcome::Renamed || outcome == HOutcome::Unchanged;
}

} // namespace

struct QFileTreeItem::SortKey
{
    int column = -1;
    qint64 number = 0;
    std::optional<QCollatorSortKey> text;
};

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
    m_key.reset();
}

void QFileTreeItem::setOutcome(HOutcome outcome, const QString &reason)
{
    m_outcome = outcome;
    if (outcome != HOutcome::Preview)
        m_tint = outcome;
    m_reason = reason;
    m_key.reset();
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
    std::optional<QFileInfo> moved;
    const QFileInfo *entry = shownEntry(moved);
    if (!entry)
        return QString();
    switch (column) {
    case ColSize:
        return QString::number(entry->size());
    case ColModified:
        return timeText(entry->fileTime(QFileDevice::FileModificationTime));
    case ColCreated:
        return timeText(entry->fileTime(QFileDevice::FileBirthTime));
    default:
        return QString();
    }
}

// Size and times are read when first asked for and then kept by the record's
// QFileInfo. An entry that an execution renamed before its row was ever shown
// is read where it is now; null for one that is gone.
const QFileInfo *QFileTreeItem::shownEntry(std::optional<QFileInfo> &moved) const
{
    const QFileInfo *entry = renameInfo ? renameInfo->getFileInfo() : nullptr;
    if (entry && entry->exists())
        return entry;
    if (!renameInfo || !renamedAway(m_outcome))
        return nullptr;
    moved.emplace(joinPath(renameInfo->topPath(), renameInfo->newPath(), renameInfo->newName()));
    return moved->exists() ? &*moved : nullptr;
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

const QFileTreeItem::SortKey &QFileTreeItem::sortKey(int column) const
{
    if (m_key && m_key->column == column)
        return *m_key;
    if (!m_key)
        m_key = std::make_unique<SortKey>();
    SortKey &key = *m_key;
    key.column = column;
    key.text.reset();
    key.number = 0;
    if (isTextColumn(column)) {
        // Neighbouring rows often show the same text (a folder's path): its
        // key is made once.
        static QString lastText;
        static std::optional<QCollatorSortKey> lastKey;
        const QString text = cellText(column);
        if (!lastKey || text != lastText) {
            lastKey = collator().sortKey(text);
            lastText = text;
        }
        key.text = lastKey;
        return key;
    }
    if (column == ColDepth) {
        key.number = renameInfo ? renameInfo->depth() : 0;
        return key;
    }
    // A size or time the entry no longer has sorts before every other.
    key.number = std::numeric_limits<qint64>::min();
    std::optional<QFileInfo> moved;
    const QFileInfo *entry = shownEntry(moved);
    if (!entry)
        return key;
    if (column == ColSize) {
        key.number = entry->size();
    } else {
        const QDateTime t = entry->fileTime(column == ColModified ? QFileDevice::FileModificationTime
                                                                  : QFileDevice::FileBirthTime);
        if (t.isValid())
            key.number = t.toMSecsSinceEpoch();
    }
    return key;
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
    const SortKey &a = sortKey(column);
    const SortKey &b = that.sortKey(column);
    if (a.text && b.text)
        return a.text->compare(*b.text) < 0;
    return a.number < b.number;
}

QFileTreeItem::KeepOrder::KeepOrder()
{
    keepOrder = true;
}

QFileTreeItem::KeepOrder::~KeepOrder()
{
    keepOrder = false;
}
