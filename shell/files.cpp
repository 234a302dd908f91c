// Streams opened by the pass, noted so that they can all be closed at once,
// and the staged outputs that take their names only when they are complete.
#include "files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "sigguard.h"
#include "textfile.h"

namespace {

struct Staged {
    std::string name;  // the output's own name
    std::string temp;  // what it is written under until the commit; empty
                       // for a name written directly (a character device)
};

struct FileState {
    std::vector<FILE*> open;
    bool staging = false;
    // Read by the signal handler: changed only with the signals blocked.
    std::vector<Staged> staged;
    unsigned serial = 0;
};
FileState files;

// A link that would lead a write to another file. One to a character
// device (/dev/null, /dev/full) reaches no file of anyone's and is kept.
bool isLinkElsewhere(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
    return stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode);
}

bool reachesCharDevice(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// The staged outputs go with the process: their temporaries are removed
// (called from the signal handler: no allocation).
void removeStagedTemps() {
    for (const Staged& s : files.staged)
        if (!s.temp.empty()) unlink(s.temp.c_str());
}

Staged* findStaged(const std::string& name) {
    for (Staged& s : files.staged)
        if (s.name == name) return &s;
    return nullptr;
}

void forgetStaged(const std::string& name) {
    SigHeld blocked;
    auto it = std::find_if(files.staged.begin(), files.staged.end(), [&](const Staged& s) { return s.name == name; });
    if (it == files.staged.end()) return;
    if (!it->temp.empty()) unlink(it->temp.c_str());
    files.staged.erase(it);
}

// A new file beside the output, created exclusively: ".vorn" and six
// characters in the output's directory.
std::string createTemporary(const std::string& name) {
    const size_t slash = name.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long n = static_cast<unsigned long>(getpid()) * 7919ul + ++files.serial * 104729ul +
                          static_cast<unsigned long>(attempt);
        std::string temp = dir + ".vorn";
        for (int i = 0; i < 6; ++i, n /= 36) temp += digits[n % 36];
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return temp;
        }
        if (errno != EEXIST) return std::string();
    }
    errno = EEXIST;
    return std::string();
}

void noteStaged(const std::string& name, const std::string& temp) {
    // A section that writes the file again replaces what an earlier one wrote.
    forgetStaged(name);
    SigHeld blocked;
    files.staged.push_back(Staged{name, temp});
}

// A link standing for the output is removed, never what it leads to.
void removeLink(const std::string& name) {
    struct stat st;
    if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) unlink(name.c_str());
}

FILE* openStaged(const std::string& name, const char* mode) {
    struct stat st;
    if (lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    const std::string temp = createTemporary(name);
    if (temp.empty()) return nullptr;
    FILE* f = OpenTextFile(temp.c_str(), mode);
    if (!f) {
        const int e = errno;
        unlink(temp.c_str());
        errno = e;
        return nullptr;
    }
    noteStaged(name, temp);
    files.open.push_back(f);
    return f;
}

void endStaging() {
    sigUnguard();
    files.staging = false;
}

}  // namespace

FILE* fileOpen(const std::string& path, const char* mode) {
    const bool staged = mode && mode[0] == 'w' && files.staging;
    if (staged && !reachesCharDevice(path)) return openStaged(path, mode);
    std::string name = path;
    if (mode && mode[0] != 'w')
        if (const Staged* s = findStaged(path)) name = s->temp;
    if (mode && mode[0] == 'w' && isLinkElsewhere(name)) unlink(name.c_str());
    if (mode && mode[0] == 'a' && isLinkElsewhere(name)) {
        errno = ELOOP;
        return nullptr;
    }
    FILE* f = OpenTextFile(name.c_str(), mode);
    if (f) files.open.push_back(f);
    if (f && staged) noteStaged(path, std::string());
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
    if (files.staging) fileDiscardOutputs();
}

bool fileIsOpen(FILE* stream) {
    return std::find(files.open.begin(), files.open.end(), stream) != files.open.end();
}

void fileStageOutputs() {
    if (files.staging) return;
    files.staging = true;
    sigGuard(removeStagedTemps);
}

std::string fileCommitOutputs() {
    std::string failed;
    {
        SigHeld blocked;
        for (const Staged& s : files.staged) {
            if (s.temp.empty()) continue;
            if (rename(s.temp.c_str(), s.name.c_str()) == 0) continue;
            unlink(s.temp.c_str());
            if (failed.empty()) failed = s.name;
        }
        files.staged.clear();
    }
    endStaging();
    return failed;
}

void fileDiscardOutputs() {
    {
        SigHeld blocked;
        for (const Staged& s : files.staged) {
            if (s.temp.empty()) removeLink(s.name);
            else unlink(s.temp.c_str());
        }
        files.staged.clear();
    }
    endStaging();
}

void fileRemoveOutput(const std::string& path) {
    if (const Staged* s = findStaged(path)) {
        const bool direct = s->temp.empty();
        forgetStaged(path);
        if (direct) removeLink(path);
        return;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) unlink(path.c_str());
}
