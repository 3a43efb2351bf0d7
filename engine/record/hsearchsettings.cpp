/*
 * Keeps the search settings as child elements of a "path" element and turns the stored target
 * number into the value the search works with. writeXml creates that element below the parent it
 * is given, while readXml expects the element itself. The two flags travel as 0 or 1.
 */
#include "engine/record/hsearchsettings.h"

#include "engine/system/hfilesystem.h"
#include "engine/chain/hxmlfield.h"

int HSearchSettings::readXml(const QDomElement &path)
{
    readTextElement(path, QStringLiteral("TopPath"), topPath);
    readIntElement(path, QStringLiteral("RenameTarget"), renameTarget);
    readTextElement(path, QStringLiteral("FilterText"), filterText);
    // Read only where the element exists, so that a file without it leaves the flag as it was.
    if (!path.firstChildElement(QStringLiteral("LimitDepth")).isNull()) {
        int limit = 0;
        readIntElement(path, QStringLiteral("LimitDepth"), limit);
        limitDepth = limit != 0;
    }
    readIntElement(path, QStringLiteral("PathDepth"), pathDepth);
    if (!path.firstChildElement(QStringLiteral("LivePreview")).isNull()) {
        int live = 1;
        readIntElement(path, QStringLiteral("LivePreview"), live);
        livePreview = live != 0;
    }
    return 0;
}

int HSearchSettings::writeXml(QDomElement &parent) const
{
    QDomElement path = parent.ownerDocument().createElement(QStringLiteral("path"));
    // A QDomElement is a handle to a shared node, so children added after this still land in the
    // document.
    parent.appendChild(path);
    appendTextElement(path, QStringLiteral("TopPath"), topPath);
    appendIntElement(path, QStringLiteral("RenameTarget"), renameTarget);
    appendTextElement(path, QStringLiteral("FilterText"), filterText);
    appendIntElement(path, QStringLiteral("LimitDepth"), limitDepth ? 1 : 0);
    appendIntElement(path, QStringLiteral("PathDepth"), pathDepth);
    appendIntElement(path, QStringLiteral("LivePreview"), livePreview ? 1 : 0);
    return 0;
}

void HSearchSettings::normalizeTopPath()
{
    // Only where a backslash separates; on Linux it is part of a name.
    if (HFileSystem::isSeparator(QLatin1Char('\\')))
        topPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

HRenameTarget HSearchSettings::target() const
{
    switch (renameTarget) {
    case 0:
        return HRenameTarget::Files;
    case 1:
        return HRenameTarget::Dirs;
    case 2:
        return HRenameTarget::Both;
    // A number such as 3 stays in renameTarget and is written back unchanged; only the answer here
    // is Unknown.
    default:
        return HRenameTarget::Unknown;
    }
}
