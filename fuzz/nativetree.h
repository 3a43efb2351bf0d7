#ifndef ZELVANE_FUZZ_NATIVETREE_H
#define ZELVANE_FUZZ_NATIVETREE_H

#include <QByteArray>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

// Every entry below a directory, byte for byte. Read through readdir: a rule
// or a journal may write names that are no UTF-8, and QDirIterator does not
// list such names at all.
struct NativeEntry
{
    QByteArray path; // relative, starting with '/'
    bool isDir = false;
    QByteArray content; // a file's
};

inline void nativeTreeBelow(const QByteArray &dir, const QByteArray &relative,
                            QList<NativeEntry> &result)
{
    DIR *handle = opendir((dir + relative).constData());
    if (!handle)
        std::abort();
    while (const dirent *found = readdir(handle)) {
        const QByteArray name(found->d_name);
        if (name == "." || name == "..")
            continue;
        NativeEntry entry;
        entry.path = relative + '/' + name;
        const QByteArray full = dir + entry.path;
        struct stat st;
        if (lstat(full.constData(), &st) != 0)
            std::abort();
        entry.isDir = S_ISDIR(st.st_mode);
        if (!entry.isDir) {
            const int fd = open(full.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd >= 0) {
                char buffer[4096];
                ssize_t got;
                while ((got = read(fd, buffer, sizeof buffer)) > 0)
                    entry.content.append(buffer, got);
                close(fd);
            }
        }
        result << entry;
        if (entry.isDir)
            nativeTreeBelow(dir, entry.path, result);
    }
    closedir(handle);
}

// Sorted by path.
inline QList<NativeEntry> nativeTree(const QByteArray &dir)
{
    QList<NativeEntry> result;
    nativeTreeBelow(dir, QByteArray(), result);
    std::sort(result.begin(), result.end(),
              [](const NativeEntry &a, const NativeEntry &b) { return a.path < b.path; });
    return result;
}

#endif
