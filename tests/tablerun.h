#ifndef ZELVANE_TESTS_TABLERUN_H
#define ZELVANE_TESTS_TABLERUN_H

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include "engine/chain/hbaserule.h"
#include "engine/chain/hrulekind.h"
#include "engine/plan/hrenameplan.h"
#include "engine/record/hrenameinfo.h"
#include "engine/run/hrun.h"
#include "engine/system/hfilesystem.h"

// Renames by a table: a file by its name, a directory by its relative path
// ("/a/b"); what the table does not name keeps its name.
class TableRule : public HBaseRule
{
public:
    explicit TableRule(const QHash<QString, QString> &table) : m_table(table) {}

    int renameOne(HRenameInfo *info, HRuleRun &) override
    {
        info->setNewPath(info->oldPath());
        info->setNewName(info->oldName());
        if (info->oldName().isEmpty())
            info->setNewPath(m_table.value(info->oldPath(), info->oldPath()));
        else
            info->setNewName(m_table.value(info->oldName(), info->oldName()));
        return 0;
    }

private:
    QHash<QString, QString> m_table;
};

// "old>new" pairs as a table.
inline QHash<QString, QString> renameTable(const QStringList &pairs)
{
    QHash<QString, QString> table;
    for (const QString &pair : pairs) {
        const qsizetype at = pair.indexOf(QLatin1Char('>'));
        table.insert(pair.left(at), pair.mid(at + 1));
    }
    return table;
}

// Searches top as the window does (target: 0 files, 1 directories, 2 both)
// and executes the table over every entry; returns how many rows failed.
// each, if given, hears every row's outcome.
inline int
executeTable(const QString &top, int target, const QStringList &pairs,
             HExecuted *executed = nullptr,
             const std::function<void(const HRenameInfo &, HOutcome, const QString &)> &each = {})
{
    HSearchSettings mgr;
    mgr.topPath = top;
    mgr.renameTarget = target;
    HRecords records = HRun::search(mgr).records;
    const QList<HRenameInfo *> rows = HRun::pointers(records);
    TableRule rule(renameTable(pairs));
    HRenamePlan plan = HRun::preview({&rule}, rows, QList<bool>(rows.size(), true));
    std::function<void(qsizetype, HOutcome, const QString &)> report;
    if (each) {
        report = [&](qsizetype row, HOutcome outcome, const QString &why) {
            each(*rows.at(row), outcome, why);
        };
    }
    return plan.execute(report, executed);
}

// Every entry below top with its identity, sorted: "rel/ #inode" for a
// directory, "rel #inode=content" for anything else. Hidden names included.
inline QStringList snapshot(const QString &top)
{
    QStringList result;
    QDirIterator it(top, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        HEntryStamp stamp;
        HFileSystem::stampOf(QFile::encodeName(path), stamp);
        QString line = path.mid(top.size() + 1);
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            line += QStringLiteral("/ #%1").arg(stamp.inode);
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            line += QStringLiteral(" #%1=").arg(stamp.inode) + QString::fromUtf8(file.readAll());
        }
        result << line;
    }
    result.sort();
    return result;
}

#endif
