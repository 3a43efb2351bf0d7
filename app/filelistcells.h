#ifndef ZELVANE_APP_FILELISTCELLS_H
#define ZELVANE_APP_FILELISTCELLS_H

#include <QColor>
#include <QString>
#include <QVariant>

#include "app/filelistmodel.h"

class HRenameInfo;

// What each column of the file list is and shows, in one table: its title,
// its cell's text, tooltip, colour and alignment, and what it sorts by. Adding
// a column is one row of that table (and one of FileColumn).
namespace FileListCells {

QString title(int column);
// A column of names or paths: sorted by the rank of the text it shows.
bool ranked(int column);
// For a ranked column: the text as the record holds it, and how the cell shows it.
QString rawText(int column, const HRenameInfo &record);
using ShownText = QString (*)(const QString &raw);
ShownText shownText(int column);
// What the cell shows.
QString text(const FileListModel::Row &row, int column);
// For a column that is not ranked: what it sorts by.
qint64 number(const FileListModel::Row &row, int column);
// The cell's data for a view's role; `base` is the list's background.
QVariant data(const FileListModel::Row &row, int column, int role, const QColor &base);
// The colour of an outcome's word on the background `base`: its hue, made
// light or dark enough to read (a contrast of 4.5:1 at least); invalid for
// an outcome shown in the list's own text colour.
QColor statusColour(HOutcome outcome, const QColor &base);

} // namespace FileListCells

#endif
