// The execution tst_crash kills: executes a table of renames over a tree and
// stops, for its parent's SIGKILL, at the n-th test point of one kind.
// Usage: crashchild TOP TABLE writing|rename|temp N
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <unistd.h>

#include "engine/journal/hjournal.h"
#include "tests/tablerun.h"

namespace {

HJournal::TestPoint g_point = HJournal::TestPoint::BeforeRename;
long g_left = -1;

void stopHere(HJournal::TestPoint point)
{
    if (point != g_point || g_left-- != 0)
        return;
    std::fputs("stopped\n", stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5)
        return 2;
    QFile tableFile(args.at(2));
    if (!tableFile.open(QIODevice::ReadOnly))
        return 2;
    const QStringList pairs =
        QString::fromUtf8(tableFile.readAll()).split('\n', Qt::SkipEmptyParts);
    const QString kind = args.at(3);
    g_point = kind == QLatin1String("writing") ? HJournal::TestPoint::Writing
              : kind == QLatin1String("temp")  ? HJournal::TestPoint::UnderTempName
                                               : HJournal::TestPoint::BeforeRename;
    g_left = args.at(4).toLong();
    HJournal::setTestHook(stopHere);
    const int failed = executeTable(args.at(1), 2, pairs);
    std::printf("finished %d\n", failed);
    return 0;
}
