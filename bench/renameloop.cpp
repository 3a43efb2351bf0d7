// The machine's limit for the execute figure: list two levels below DIR with
// readdir and prefix PREFIX to every file name, one file after the other.
//   lstat    a look at each entry, then renameat2 with RENAME_NOREPLACE: the
//            least a careful renamer does (the default)
//   checked  the looks an execution makes of each entry, inside an open
//            directory: one before the journal is written (identity and birth
//            time), one right before the rename (the pin), renameat2 with
//            RENAME_NOREPLACE, and one at the new name right after it
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr unsigned kLook = STATX_TYPE | STATX_INO | STATX_BTIME;

std::vector<std::string> list(const std::string &dir, bool dirs)
{
    std::vector<std::string> names;
    DIR *d = ::opendir(dir.c_str());
    if (!d)
        return names;
    while (dirent *e = ::readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        const bool isDir = e->d_type == DT_DIR;
        if (isDir == dirs)
            names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

bool renameLooked(const std::string &from, const std::string &to)
{
    struct stat st;
    return ::lstat(from.c_str(), &st) == 0 &&
           ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// The identity before, then the pin, the rename and the look after, as one
// rename of an execution; the journal's own writes are timed apart.
bool renameChecked(int dir, const std::vector<std::string> &names, const std::string &prefix,
                   long *renamed)
{
    std::vector<struct statx> before(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        if (::statx(dir, names[i].c_str(), AT_SYMLINK_NOFOLLOW, kLook, &before[i]) != 0)
            return false;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        struct statx pin;
        struct statx after;
        const std::string to = prefix + names[i];
        if (::statx(dir, names[i].c_str(), AT_SYMLINK_NOFOLLOW, kLook, &pin) != 0 ||
            pin.stx_ino != before[i].stx_ino ||
            ::renameat2(dir, names[i].c_str(), dir, to.c_str(), RENAME_NOREPLACE) != 0 ||
            ::statx(dir, to.c_str(), AT_SYMLINK_NOFOLLOW, kLook, &after) != 0 ||
            after.stx_ino != pin.stx_ino)
            return false;
        ++*renamed;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool checked = argc == 4 && std::strcmp(argv[3], "checked") == 0;
    if ((argc != 3 && argc != 4) || (argc == 4 && !checked && std::strcmp(argv[3], "lstat") != 0)) {
        std::fprintf(stderr, "usage: bench-rename-loop DIR PREFIX [lstat|checked]\n");
        return 2;
    }
    const std::string top = argv[1];
    const std::string prefix = argv[2];
    long renamed = 0;
    long failed = 0;
    for (const std::string &year : list(top, true)) {
        for (const std::string &leaf : list(top + '/' + year, true)) {
            const std::string dir = top + '/' + year + '/' + leaf + '/';
            const std::vector<std::string> names = list(dir, false);
            if (checked) {
                const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                long done = 0;
                if (fd < 0 || !renameChecked(fd, names, prefix, &done))
                    failed += long(names.size()) - done;
                renamed += done;
                if (fd >= 0)
                    ::close(fd);
                continue;
            }
            for (const std::string &name : names) {
                if (renameLooked(dir + name, dir + prefix + name))
                    ++renamed;
                else
                    ++failed;
            }
        }
    }
    std::printf("%ld %ld\n", renamed, failed);
    return failed == 0 ? 0 : 1;
}
