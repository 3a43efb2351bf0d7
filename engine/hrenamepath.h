#ifndef ZELVANE_ENGINE_HRENAMEPATH_H
#define ZELVANE_ENGINE_HRENAMEPATH_H

#include <QDomElement>
#include <QString>

// What the search panel holds: where to search, what to collect, how deep.
class HRenamePath
{
public:
    virtual ~HRenamePath() = default;

    virtual int readXml(const QDomElement &path);
    virtual int writeXml(QDomElement &parent);

    void normalizeTopPath();

    QString topPath = QLatin1String("");
    int renameTarget = 0; // 0 files, 1 directories, 2 both
    QString filterText = QLatin1String("");
    bool limitDepth = false;
    int pathDepth = 0; // deepest level collected when limitDepth; <= 0 means no limit
};

#endif
