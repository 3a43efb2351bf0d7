#include "app/windowsettings.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QSettings>
#include <QSplitter>
#include <QTreeView>

#include "engine/chain/hsettingsplace.h"

namespace {

const QString geometryKey = QStringLiteral("window/geometry");
const QString splitterKey = QStringLiteral("window/splitter");
const QString filesKey = QStringLiteral("fileList/header");
const QString fileColumnsKey = QStringLiteral("fileList/columns");
const QString rulesKey = QStringLiteral("ruleList/header");
const QString ruleColumnsKey = QStringLiteral("ruleList/columns");

// A header's state holds its sections by number: one saved for another set of
// columns would put widths and hidden states on the wrong ones.
bool restoreHeader(const QSettings &settings, const QString &key, const QString &countKey,
                   QTreeView *list)
{
    if (settings.value(countKey).toInt() != list->model()->columnCount())
        return false;
    return list->header()->restoreState(settings.value(key).toByteArray());
}

} // namespace

WindowSettings::WindowSettings(QMainWindow *window, QSplitter *splitter, QTreeView *files,
                               QTreeView *rules)
    : m_window(window), m_splitter(splitter), m_files(files), m_rules(rules)
{
}

QString WindowSettings::fileName()
{
    return HSettingsPlace::dir() + QStringLiteral("/window.conf");
}

bool WindowSettings::restore()
{
    const QSettings settings(fileName(), QSettings::IniFormat);
    m_window->restoreGeometry(settings.value(geometryKey).toByteArray());
    m_splitter->restoreState(settings.value(splitterKey).toByteArray());
    restoreHeader(settings, rulesKey, ruleColumnsKey, m_rules);
    const bool files = restoreHeader(settings, filesKey, fileColumnsKey, m_files);
    // The state also holds whether the header sorted when it was saved (not
    // after a preview); the list starts sorting, by the column saved.
    if (files)
        m_files->setSortingEnabled(true);
    return files;
}

void WindowSettings::save() const
{
    QSettings settings(fileName(), QSettings::IniFormat);
    settings.setValue(geometryKey, m_window->saveGeometry());
    settings.setValue(splitterKey, m_splitter->saveState());
    settings.setValue(filesKey, m_files->header()->saveState());
    settings.setValue(fileColumnsKey, m_files->model()->columnCount());
    settings.setValue(rulesKey, m_rules->header()->saveState());
    settings.setValue(ruleColumnsKey, m_rules->model()->columnCount());
}
