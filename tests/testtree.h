#ifndef ZELVANE_TESTS_TESTTREE_H
#define ZELVANE_TESTS_TESTTREE_H

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A throw-away directory tree of real files for tests. Paths are relative to
// the tree's top and use '/'; parent directories are made as needed.
class TestTree
{
public:
    TestTree();
    ~TestTree();

    bool isValid() const { return m_dir.isValid(); }
    // Absolute path of rel (the top itself for an empty rel), without trailing '/'.
    QString path(const QString &rel = QString()) const;

    bool file(const QString &rel, const QByteArray &content = QByteArray(),
              const QDateTime &modified = QDateTime());
    bool dir(const QString &rel);
    // Sets the modification time of an existing file or directory, at any depth.
    bool setModified(const QString &rel, const QDateTime &modified);
    // At any depth, as move.
    bool symlink(const QString &target, const QString &rel);
    // Moves from to to, anywhere in the tree, by descriptors.
    bool move(const QString &from, const QString &to);
    // Creates each entry: a name ending in '/' is a directory, others are files
    // whose content is their own name.
    bool make(const QStringList &entries);

    // These three reach rel by descriptors, a name at a time: past the
    // system's path length too.
    bool exists(const QString &rel) const;
    // The inode of rel (a link's own), 0 when there is none.
    quint64 inode(const QString &rel) const;
    QByteArray read(const QString &rel) const;
    // Runs check() in a child process that has given up root, so permission
    // checks bite; the tree is opened to others first. Returns the check's
    // verdict, or -1 where no unprivileged user is available.
    int runUnprivileged(const std::function<bool()> &check);

    // Every entry below the top, sorted, directories with a trailing '/'; a
    // name that is no UTF-8 as HFileSystem::decodeName spells it, which the
    // other calls take too. At any depth.
    QStringList entries() const;
    // The same as the system spells them.
    QList<QByteArray> rawEntries() const;

    // Makes rel/name/name/... `levels` directories deep, each holding a file
    // `file` whose content is its level; works past the system's path length.
    bool nest(const QString &rel, const QString &name, int levels, const QString &file);
    // A file whose name is given as raw bytes (which need not be UTF-8), in
    // a directory that exists, at any depth.
    bool rawFile(const QByteArray &rel, const QByteArray &content);
    // chmod of rel, at any depth.
    bool setMode(const QString &rel, uint mode);

private:
    bool rawDir(const QString &rel);

    QTemporaryDir m_dir;
    QString m_top;
};

#endif
