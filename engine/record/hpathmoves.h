#ifndef ZELVANE_ENGINE_HPATHMOVES_H
#define ZELVANE_ENGINE_HPATHMOVES_H

#include <QByteArray>
#include <QHash>
#include <QString>

#include <type_traits>

// Where paths lead once some entries got a new name where they are: whatever
// lies below a renamed directory goes with it. Works on the paths records keep
// below the top (QString) and on absolute paths as the system spells them
// (QByteArray). The directories of many files are worked out once each.
template <typename Path> class HPathMoves
{
public:
    // The entry at `from` now has the last name `name`.
    void rename(const Path &from, const Path &name)
    {
        m_names.insert(from, name);
        m_dirs.clear();
    }
    bool isEmpty() const { return m_names.isEmpty(); }

    // Where the entry that was at `path` is now.
    Path entry(const Path &path) const { return moved(path, false); }
    // The same for a directory: remembered, since many entries ask for it.
    Path dir(const Path &path) const { return moved(path, true); }

private:
    static auto separator()
    {
        if constexpr (std::is_same_v<Path, QString>)
            return QLatin1Char('/');
        else
            return '/';
    }

    Path moved(const Path &path, bool remember) const
    {
        if (m_names.isEmpty() || path.isEmpty())
            return path;
        if (remember) {
            const auto seen = m_dirs.constFind(path);
            if (seen != m_dirs.cend())
                return *seen;
        }
        const auto renamed = m_names.constFind(path);
        const qsizetype slash = path.lastIndexOf(separator());
        Path result = path;
        if (slash < 0) {
            if (renamed != m_names.cend())
                result = *renamed;
        } else {
            const Path parent = path.left(slash);
            const Path movedParent = moved(parent, true);
            if (renamed != m_names.cend())
                result = movedParent + separator() + *renamed;
            else if (movedParent != parent)
                result = movedParent + path.mid(slash);
        }
        if (remember)
            m_dirs.insert(path, result);
        return result;
    }

    QHash<Path, Path> m_names;
    mutable QHash<Path, Path> m_dirs;
};

#endif
