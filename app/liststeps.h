#ifndef ZELVANE_APP_LISTSTEPS_H
#define ZELVANE_APP_LISTSTEPS_H

#include <QStringList>

#include <memory>

#include "app/filelistmodel.h"
#include "engine/record/hsearchsettings.h"

// What a search or a selection made on its thread: the rows, in the order
// the list first shows them, and what the user must hear of it.
struct ListResult
{
    FileListModel::Rows rows;
    // How many entries it listed; the rows go to the list, this stays.
    qsizetype found = 0;
    bool selection = false;
    // A search: the settings as it spelled the top; the directories it could not read.
    HSearchSettings searched;
    QStringList unreadable;
    // A selection: the paths it left out, and why.
    QStringList leftOut;
};

// Lists the entries below a directory as the settings say.
class SearchStep
{
public:
    explicit SearchStep(HSearchSettings wanted) : m_wanted(std::move(wanted)) {}
    // On the step's thread; its task says whether it was cut short.
    ListResult run() const;

private:
    HSearchSettings m_wanted;
};

// Lists exactly the entries given by path (HRun::select).
class SelectStep
{
public:
    SelectStep(QStringList paths, HRenameTarget target)
        : m_paths(std::move(paths)), m_target(target)
    {
    }
    ListResult run() const;

private:
    QStringList m_paths;
    HRenameTarget m_target;
};

#endif
