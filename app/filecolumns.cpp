#include "app/filecolumns.h"

#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTreeView>

#include <algorithm>
#include <vector>

#include "app/filelistmodel.h"
#include "engine/record/houtcome.h"

namespace {

bool isNameColumn(int column)
{
    return column == ColPath || column == ColName || column == ColNewPath || column == ColNewName;
}

} // namespace

FileColumns::FileColumns(QTreeView *list) : QObject(list), m_list(list)
{
    m_list->setTextElideMode(Qt::ElideMiddle);
    // Every row's directory is the top directory, which the field above shows.
    m_list->header()->setSectionHidden(ColTop, true);
    m_list->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list->header(), &QHeaderView::customContextMenuRequested, this,
            &FileColumns::showMenu);
}

// As the view lays a cell out: the text and a margin on either side.
int FileColumns::cellWidth(const QString &text) const
{
    const int margin = m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list);
    return m_list->fontMetrics().horizontalAdvance(text) + 2 * (margin + 1) + 2;
}

int FileColumns::naturalWidth(int column) const
{
    int widest = 0;
    switch (column) {
    case ColSize:
        widest = cellWidth(QStringLiteral("0000000000"));
        break;
    case ColModified:
    case ColCreated:
        widest = cellWidth(QStringLiteral("0000-00-00 00:00:00"));
        break;
    case ColDepth:
        widest = cellWidth(QStringLiteral("00"));
        break;
    case ColStatus:
        for (int o = 0; o < kOutcomeCount; ++o)
            widest = qMax(widest, cellWidth(statusText(HOutcome(o))));
        break;
    default:
        // The tree view hides its override; the rows in sight and 100 more.
        widest = static_cast<const QAbstractItemView *>(m_list)->sizeHintForColumn(column);
        break;
    }
    const QHeaderView *header = m_list->header();
    return std::max({widest, header->sectionSizeHint(column), header->minimumSectionSize()});
}

void FileColumns::setDefaults()
{
    QHeaderView *header = m_list->header();
    for (int column = 0; column < header->count(); ++column) {
        if (!isNameColumn(column) && column != ColTop)
            header->resizeSection(column, naturalWidth(column));
    }
    fitNames();
}

void FileColumns::fitNames()
{
    QHeaderView *header = m_list->header();
    int last = -1;
    for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual) {
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            last = header->logicalIndex(visual);
    }
    int room = m_list->viewport()->width();
    std::vector<std::pair<int, int>> wants; // width wanted, column
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        if (isNameColumn(column))
            wants.emplace_back(naturalWidth(column), column);
        else if (column == last && header->stretchLastSection())
            room -= naturalWidth(column); // what it has now is stretched into the room
        else
            room -= header->sectionSize(column);
    }
    // The narrow names get what they need; the others share what is left alike.
    std::sort(wants.begin(), wants.end());
    const int minimum = header->minimumSectionSize();
    int left = int(wants.size());
    for (const auto &[want, column] : wants) {
        const int width = qMax(minimum, qMin(want, room / left));
        header->resizeSection(column, width);
        room -= width;
        --left;
    }
}

void FileColumns::showMenu(const QPoint &at)
{
    QHeaderView *header = m_list->header();
    int shown = 0;
    for (int column = 0; column < header->count(); ++column)
        shown += !header->isSectionHidden(column);
    auto *menu = new QMenu(m_list);
    menu->setObjectName(QStringLiteral("columnMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (int column = 0; column < header->count(); ++column) {
        QAction *action = menu->addAction(m_list->model()->headerData(column, Qt::Horizontal).toString());
        action->setCheckable(true);
        action->setChecked(!header->isSectionHidden(column));
        // One column stays, or the header would be gone with its menu.
        action->setEnabled(header->isSectionHidden(column) || shown > 1);
        // The other columns keep the widths the user may have given them.
        connect(action, &QAction::toggled, this,
                [this, column](bool on) { m_list->header()->setSectionHidden(column, !on); });
    }
    menu->popup(header->viewport()->mapToGlobal(at));
}
