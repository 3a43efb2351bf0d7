// The machine's limit for the execute figure: list two levels below DIR with
// readdir and rename every file with a plain rename(2), prefixing PREFIX.
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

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

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-rename-loop DIR PREFIX\n");
        return 2;
    }
    const std::string top = argv[1];
    const std::string prefix = argv[2];
    long renamed = 0;
    long failed = 0;
    for (const std::string &year : list(top, true)) {
        for (const std::string &leaf : list(top + '/' + year, true)) {
            const std::string dir = top + '/' + year + '/' + leaf + '/';
            for (const std::string &name : list(dir, false)) {
                if (::rename((dir + name).c_str(), (dir + prefix + name).c_str()) == 0)
                    ++renamed;
                else
                    ++failed;
            }
        }
    }
    std::printf("%ld %ld\n", renamed, failed);
    return failed == 0 ? 0 : 1;
}
