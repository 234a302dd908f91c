// Streams opened by the pass, noted so that they can all be closed at once.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "textfile.h"

namespace {
struct FileState {
    std::vector<FILE*> open;
};
FileState files;
}  // namespace

namespace {
// A link that would lead a write to another file. One to a character
// device (/dev/null, /dev/full) reaches no file of anyone's and is kept.
bool isLinkElsewhere(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    return stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode);
}
}  // namespace

FILE* fileOpen(const std::string& path, const char* mode) {
    if (mode && mode[0] == 'w' && isLinkElsewhere(path)) unlink(path.c_str());
    if (mode && mode[0] == 'a' && isLinkElsewhere(path)) {
        errno = ELOOP;
        return nullptr;
    }
    FILE* f = OpenTextFile(path.c_str(), mode);
    if (f) files.open.push_back(f);
    return f;
}

FILE* fileCreateNew(const std::string& path) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return nullptr;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb");
    if (!f) {
        close(fd);
        unlink(path.c_str());
        return nullptr;
    }
    files.open.push_back(f);
    return f;
}

int fileClose(FILE* stream) {
    auto it = std::find(files.open.begin(), files.open.end(), stream);
    if (it == files.open.end()) return EOF;
    files.open.erase(it);
    return std::fclose(stream);
}

void fileCloseAll() {
    std::vector<FILE*> open;
    open.swap(files.open);
    for (FILE* f : open) std::fclose(f);
}

bool fileIsOpen(FILE* stream) {
    return std::find(files.open.begin(), files.open.end(), stream) != files.open.end();
}
