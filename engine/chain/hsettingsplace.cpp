/*
 * Locates the settings folder and quorlin.cfg; one in the working directory wins, for reading and
 * writing alike.
 */
#include "engine/chain/hsettingsplace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString HSettingsPlace::dir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zelvane");
}

QString HSettingsPlace::configFile(bool forWriting)
{
    const QString here = QStringLiteral("./quorlin.cfg");
    if (QFileInfo::exists(here))
        return here;
    // mkpath makes missing parent folders too.
    if (forWriting)
        QDir().mkpath(dir());
    return dir() + QStringLiteral("/quorlin.cfg");
}
