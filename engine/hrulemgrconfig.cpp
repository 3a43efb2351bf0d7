/*
 * Loading and saving both just return -1, touching neither file nor rule chain.
 */
#include "engine/hrulemgr.h"

int HRuleMgr::loadConfig(const QString &fileName)
{
    Q_UNUSED(fileName);
    return -1;
}

int HRuleMgr::saveConfig(const QString &fileName)
{
    Q_UNUSED(fileName);
    return -1;
}
