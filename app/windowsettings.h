#ifndef ZELVANE_APP_WINDOWSETTINGS_H
#define ZELVANE_APP_WINDOWSETTINGS_H

#include <QString>

class QMainWindow;
class QSplitter;
class QTreeView;

// What the window remembers from one start to the next besides the search
// settings and the rules (./quorlin.cfg, which belongs to the working
// directory): its place and size, the splitter, and the columns of both lists
// (widths, hidden ones, the sort column and order). Kept with QSettings in the
// user's configuration directory, $XDG_CONFIG_HOME/zelvane/window.conf.
class WindowSettings
{
public:
    WindowSettings(QMainWindow *window, QSplitter *splitter, QTreeView *files,
                   QTreeView *rules);

    static QString fileName();

    // False when the file list's columns were not restored (nothing saved, or
    // saved for another set of columns): the window then sets its defaults.
    bool restore();
    void save() const;

private:
    QMainWindow *m_window;
    QSplitter *m_splitter;
    QTreeView *m_files;
    QTreeView *m_rules;
};

#endif
