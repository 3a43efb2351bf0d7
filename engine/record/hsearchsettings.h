#ifndef ZELVANE_ENGINE_HSEARCHSETTINGS_H
#define ZELVANE_ENGINE_HSEARCHSETTINGS_H

#include <QDomElement>
#include <QString>

// What the search collects, as the number renameTarget keeps it (the window's
// choice box and the configuration file use the same numbers).
enum class HRenameTarget
{
    Files = 0,
    Dirs = 1,
    Both = 2,
    Unknown // any other number: the search collects nothing
};

// What the search panel holds: where to search, what to collect, how deep.
class HSearchSettings
{
public:
    virtual ~HSearchSettings() = default;

    virtual int readXml(const QDomElement &path);
    virtual int writeXml(QDomElement &parent) const;

    void normalizeTopPath();
    HRenameTarget target() const;

    QString topPath = QLatin1String("");
    int renameTarget = 0; // 0 files, 1 directories, 2 both: read it through target()
    QString filterText = QLatin1String("");
    bool limitDepth = false;
    int pathDepth = 0; // deepest level collected when limitDepth; <= 0 means no limit
    // The window previews by itself after each change (a file without the
    // element: on).
    bool livePreview = true;
};

#endif
