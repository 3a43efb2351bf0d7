#ifndef ZELVANE_APP_STATUSPANEL_H
#define ZELVANE_APP_STATUSPANEL_H

#include <QObject>
#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

// The window's status bar: the summary of the last step (a permanent widget,
// so that the status tips of menus and buttons do not wipe it), and for a
// step that lasts its progress and a button that stops it.
class StatusPanel : public QObject
{
    Q_OBJECT

public:
    explicit StatusPanel(QStatusBar *bar);

    // A problem shows in red.
    void showStatus(const QString &text, bool problem);
    void clear();
    void showProgress(bool visible, const QString &text, qsizetype done, qsizetype total);
    // A sign that stays while there is something to heed, the lines in its tooltip.
    void showWarnings(const QStringList &lines);

signals:
    void cancelClicked();

private:
    QStatusBar *m_bar;
    QLabel *m_summary;
    QLabel *m_warnings;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
};

#endif
