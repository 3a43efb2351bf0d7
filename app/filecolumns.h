#ifndef ZELVANE_APP_FILECOLUMNS_H
#define ZELVANE_APP_FILECOLUMNS_H

#include <QObject>

class QTreeView;

// The widths and the visibility of the file list's columns. The names get the
// room the other columns leave, so that the status column stays in sight; a
// name longer than its column shows its start and end, and whole as the
// cell's tooltip. The header's context menu shows and hides columns.
class FileColumns : public QObject
{
    Q_OBJECT

public:
    explicit FileColumns(QTreeView *list);

    // For a list no saved state speaks of: the sizes, the times, the depth and
    // the status as wide as their widest texts can be, the names fitted.
    void setDefaults();
    // The old and new names as wide as their texts, or their share of the room
    // the other visible columns leave (never less than a column's minimum).
    void fitNames();

private:
    void showMenu(const QPoint &at);
    int cellWidth(const QString &text) const;
    // What the column needs: its header and the widest text it can hold.
    int naturalWidth(int column) const;

    QTreeView *m_list;
};

#endif
