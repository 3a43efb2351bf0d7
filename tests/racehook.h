#ifndef ZELVANE_TESTS_RACEHOOK_H
#define ZELVANE_TESTS_RACEHOOK_H

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/journal/hjournal.h"

// Another program, acting at chosen test points of an execution or an undo,
// so that a race falls on one exact instant, the same on every run. Actions
// are "POINT N VERB NAME" (the N-th time, from 0, that POINT is reached:
// pin = after the pin check, reserved = our own empty entry holds the new
// name) on an entry of the top directory:
//   away  the entry goes to NAME.kept
//   swap  the same, and a new file NAME ("stranger") takes its place
//   mkdir an empty directory NAME is made (where the name is free)
//   redir the empty directory NAME is removed and made anew
class RaceHook
{
public:
    RaceHook(const QString &top, const QStringList &actions)
    {
        s_top = QFile::encodeName(top);
        s_acts.clear();
        s_seen.clear();
        for (const QString &action : actions) {
            const QStringList part = action.split(QLatin1Char(' '));
            const HJournal::TestPoint point = part.at(0) == QLatin1String("reserved")
                                                  ? HJournal::TestPoint::NameReserved
                                                  : HJournal::TestPoint::PinChecked;
            s_acts.push_back(
                {point, part.at(1).toInt(), part.at(2), QFile::encodeName(part.at(3))});
        }
        HJournal::setTestHook(&RaceHook::reached);
    }
    ~RaceHook() { HJournal::setTestHook(nullptr); }
    RaceHook(const RaceHook &) = delete;
    RaceHook &operator=(const RaceHook &) = delete;

    // Whether every action was reached.
    static bool allDone()
    {
        for (const Act &act : s_acts) {
            if (!act.done)
                return false;
        }
        return true;
    }

private:
    struct Act
    {
        HJournal::TestPoint point;
        int nth;
        QString verb;
        QByteArray name;
        bool done = false;
    };

    static void reached(HJournal::TestPoint point)
    {
        const int n = s_seen[int(point)]++;
        for (Act &act : s_acts) {
            if (act.point == point && act.nth == n && !act.done) {
                act.done = true;
                perform(act);
            }
        }
    }

    static void perform(const Act &act)
    {
        const QByteArray path = s_top + '/' + act.name;
        if (act.verb == QLatin1String("away") || act.verb == QLatin1String("swap"))
            ::rename(path.constData(), (path + ".kept").constData());
        if (act.verb == QLatin1String("swap")) {
            QFile stranger(QFile::decodeName(path));
            if (stranger.open(QIODevice::NewOnly))
                stranger.write("stranger");
        }
        if (act.verb == QLatin1String("redir"))
            ::rmdir(path.constData());
        if (act.verb == QLatin1String("mkdir") || act.verb == QLatin1String("redir"))
            ::mkdir(path.constData(), 0755);
    }

    static inline QByteArray s_top;
    static inline std::vector<Act> s_acts;
    static inline std::map<int, int> s_seen;
};

// Every entry below top, hidden ones too, sorted: "rel/" for a directory,
// "rel=content" for a file.
inline QStringList treeContents(const QString &top)
{
    QStringList result;
    QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = path.mid(top.size() + 1);
        if (it.fileInfo().isDir()) {
            result << rel + QLatin1Char('/');
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            result << rel + QLatin1Char('=') + QString::fromUtf8(file.readAll());
        }
    }
    result.sort();
    return result;
}

#endif
