// Streams opened by the pass, noted so that they can all be closed at once,
// and the staged outputs that take their names only when they are complete.
#include "files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "sigguard.h"
#include "textfile.h"

namespace {

struct Staged {
    std::string name;  // the output's own name
    std::string temp;  // what it is written under until the commit; empty
                       // for a name written directly (a character device)
    FILE* stream = nullptr;  // while it is open
};

struct FileState {
    std::vector<FILE*> open;
    bool staging = false;
    // Read by the signal handler: changed only with the signals blocked.
    std::vector<Staged> staged;
    // Outputs whose temporaries a failed call discarded: their names hold
    // the last good files, which a writer's own error path must not remove.
    std::vector<std::string> discarded;
    // The directories whose stale temporaries this staging has removed.
    std::vector<std::string> swept;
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

// A name beside the output for its temporaries: ".vorn", the process id,
// '-' and a number of the process's own, in the output's directory; the
// earlier file kept during a commit ".vornkept" and the same. A process
// never takes a name that stands already (they are created exclusively).
constexpr const char* tempStem = ".vorn";
constexpr const char* keptStem = ".vornkept";

std::string directoryOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string temporaryName(const std::string& name, const char* stem = tempStem) {
    return directoryOf(name) + stem + std::to_string(static_cast<long>(getpid())) + "-" +
           std::to_string(++files.serial);
}

// A new file beside the output, created exclusively. Called with the
// signals held, so that the caller notes it for removal (or removes or
// renames it) before a signal can find it. With fd, the new file stays open
// for writing there.
std::string createTemporary(const std::string& name, int* fd = nullptr) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = temporaryName(name);
        int created = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (created >= 0) {
            if (fd) *fd = created;
            else close(created);
            return temp;
        }
        if (errno != EEXIST) return std::string();
    }
    errno = EEXIST;
    return std::string();
}

// A second name for the file (or link) under name, beside it: a hard link,
// or where the file system has none, the file itself moved there (*moved
// set: the name is empty meanwhile). Empty when neither can be made (an
// immutable file). Called with the signals held.
std::string keepTemporary(const std::string& name, bool* moved) {
    *moved = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string kept = temporaryName(name, keptStem);
        if (link(name.c_str(), kept.c_str()) == 0) return kept;
        struct stat st;
        if (errno == EEXIST || lstat(kept.c_str(), &st) == 0) continue;
        if (rename(name.c_str(), kept.c_str()) == 0) {
            *moved = true;
            return kept;
        }
        return std::string();
    }
    return std::string();
}

// Every byte of in after the first skip, written to out.
bool copyBytes(int in, int out, long long skip) {
    if (skip > 0 && lseek(in, static_cast<off_t>(skip), SEEK_SET) < 0) return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += w;
        }
    }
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
    fileSweepBeside(name);
    std::string temp;
    {
        // Created and noted at once: an interrupt never leaves it behind.
        SigHeld blocked;
        temp = createTemporary(name);
        if (temp.empty()) return nullptr;
        noteStaged(name, temp);
    }
    FILE* f = OpenTextFile(temp.c_str(), mode);
    if (!f) {
        const int e = errno;
        forgetStaged(name);
        errno = e;
        return nullptr;
    }
    files.open.push_back(f);
    if (Staged* s = findStaged(name)) s->stream = f;
    return f;
}

void endStaging() {
    sigUnguard();
    files.staging = false;
}

}  // namespace

pid_t filePidAfterStem(const char* name, const char* stem, const char** after) {
    const size_t stemSize = std::strlen(stem);
    if (std::strncmp(name, stem, stemSize) != 0) return 0;
    const char* p = name + stemSize;
    long long pid = 0;
    const char* digits = p;
    for (; *p >= '0' && *p <= '9' && p - digits < 10; ++p) pid = pid * 10 + (*p - '0');
    if (p == digits || *p++ != '-') return 0;
    if (pid <= 0 || pid > 0x7fffffff) return 0;
    *after = p;
    return static_cast<pid_t>(pid);
}

namespace {

// The process id in name = stem + "<pid>-<n>" and what follows it (*rest);
// 0 when the name does not begin so.
pid_t ownerOf(const char* name, const char* stem, const char** rest) {
    const char* p = nullptr;
    const pid_t pid = filePidAfterStem(name, stem, &p);
    if (!pid) return 0;
    const char* serial = p;
    while (*p >= '0' && *p <= '9') ++p;
    if (p == serial) return 0;
    *rest = p;
    return pid;
}

// The process id in name = stem + "<pid>-<n>" + one of the endings (each
// matched exactly, the empty text for none); 0 for any other name.
pid_t staleOwner(const char* name, const char* stem, const std::vector<std::string>& endings) {
    const char* rest = nullptr;
    const pid_t owner = ownerOf(name, stem, &rest);
    if (!owner) return 0;
    for (const std::string& e : endings)
        if (e == rest) return owner;
    return 0;
}

// The process in a name of any run's temporaries: dots and letters, then
// "<pid>-<n>", then "." and letters or nothing; 0 for any other name. Wider
// than the names any run makes: it only keeps kept files, never removes.
pid_t anyOwner(const char* name) {
    const char* p = name;
    while (*p == '.' || (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) ++p;
    if (p == name) return 0;
    const std::string stem(name, p);
    const char* rest = nullptr;
    const pid_t owner = ownerOf(name, stem.c_str(), &rest);
    if (!owner || !*rest) return owner;
    if (*rest++ != '.') return 0;
    for (; *rest; ++rest)
        if (!((*rest >= 'a' && *rest <= 'z') || (*rest >= 'A' && *rest <= 'Z'))) return 0;
    return owner;
}

// A process that no longer exists: kill finds none. One that exists, ours
// or another user's (EPERM), may still be writing its files.
bool gone(pid_t owner) { return owner != getpid() && kill(owner, 0) != 0 && errno == ESRCH; }

}  // namespace

void fileRemoveStale(const std::string& dir, const char* stem, const std::vector<std::string>& endings) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    const int at = dirfd(d);
    struct Found {
        std::string name;
        pid_t owner;
    };
    std::vector<Found> temps, kept;
    std::vector<pid_t> named;  // the processes of every temporary in dir
    while (const dirent* e = readdir(d)) {
        if (const pid_t owner = staleOwner(e->d_name, keptStem, {""})) {
            kept.push_back(Found{e->d_name, owner});
            continue;
        }
        if (const pid_t owner = staleOwner(e->d_name, stem, endings)) temps.push_back(Found{e->d_name, owner});
        if (const pid_t owner = anyOwner(e->d_name)) named.push_back(owner);
    }
    auto remove = [&](const std::string& name) {
        struct stat st;
        if (fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(at, name.c_str(), 0);
    };
    // A commit keeps each earlier file until every output has taken its
    // name, and every temporary stands beside its output until its rename.
    // So a kept file with no temporary of its process beside it is of a
    // commit that renamed every output of this folder: it goes. One beside
    // such a temporary is of a commit cut short, and may be the only copy
    // of an output (moved aside where there are no hard links): it stays,
    // and so do that process's temporaries, which tell it.
    std::vector<pid_t> cut;
    for (const Found& k : kept) {
        if (!gone(k.owner)) continue;
        if (std::find(named.begin(), named.end(), k.owner) != named.end()) cut.push_back(k.owner);
        else remove(k.name);
    }
    for (const Found& t : temps)
        if (std::find(cut.begin(), cut.end(), t.owner) == cut.end() && gone(t.owner)) remove(t.name);
    closedir(d);
}

void fileSweepBeside(const std::string& name) {
    const std::string dir = directoryOf(name);
    if (std::find(files.swept.begin(), files.swept.end(), dir) != files.swept.end()) return;
    files.swept.push_back(dir);
    fileRemoveStale(dir, tempStem, {""});
}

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

FILE* fileOpenRegular(const std::string& path, bool* notRegular) {
    *notRegular = false;
    // Opened without waiting (a FIFO would wait for a writer), then asked
    // what it is.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        *notRegular = stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        return nullptr;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *notRegular = true;
        close(fd);
        return nullptr;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return nullptr;
    }
    files.open.push_back(f);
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
    for (Staged& s : files.staged)
        if (s.stream == stream) s.stream = nullptr;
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

void fileReset() { files.discarded.clear(); }

void fileStageOutputs() {
    if (files.staging) return;
    files.staging = true;
    files.discarded.clear();
    files.swept.clear();
    sigGuard(removeStagedTemps);
}

std::string fileRenameAll(const std::vector<FileRename>& outputs) {
    SigHeld blocked;
    struct Commit {
        const FileRename* output;
        std::string kept;  // the earlier file; empty: there was none
        bool moved;        // kept by moving it: its name is empty meanwhile
    };
    std::string failed;
    std::vector<Commit> commits;
    for (const FileRename& o : outputs) {
        Commit c{&o, std::string(), false};
        struct stat st;
        if (lstat(o.name.c_str(), &st) == 0) {
            // Only a file or a link can give way; anything else would
            // refuse the rename.
            if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) c.kept = keepTemporary(o.name, &c.moved);
            if (c.kept.empty()) {
                failed = o.name;
                break;
            }
        }
        commits.push_back(c);
    }
    size_t renamed = 0;
    if (failed.empty())
        for (; renamed < commits.size(); ++renamed) {
            const FileRename& o = *commits[renamed].output;
            if (rename(o.temp.c_str(), o.name.c_str()) != 0) {
                failed = o.name;
                break;
            }
        }
    // Done: the kept files go. Failed: a name renamed over gets its earlier
    // file back (or loses the new one), one not renamed keeps its file.
    for (size_t k = 0; k < commits.size(); ++k) {
        const Commit& c = commits[k];
        const char* name = c.output->name.c_str();
        if (failed.empty()) {
            if (!c.kept.empty()) unlink(c.kept.c_str());
        } else if (k < renamed) {
            if (c.kept.empty()) unlink(name);
            else rename(c.kept.c_str(), name);
        } else if (!c.kept.empty()) {
            if (c.moved) rename(c.kept.c_str(), name);
            else unlink(c.kept.c_str());
        }
    }
    return failed;
}

std::string fileCommitOutputs(const std::vector<std::string>& last) {
    std::string failed;
    {
        SigHeld blocked;
        std::vector<FileRename> outputs, after;
        for (const Staged& s : files.staged) {
            if (s.temp.empty()) continue;
            const bool isLast = std::find(last.begin(), last.end(), s.name) != last.end();
            (isLast ? after : outputs).push_back(FileRename{s.temp, s.name});
        }
        outputs.insert(outputs.end(), after.begin(), after.end());
        failed = fileRenameAll(outputs);
        for (const Staged& s : files.staged) {
            if (s.temp.empty() || failed.empty()) continue;
            unlink(s.temp.c_str());
            files.discarded.push_back(s.name);
        }
        files.staged.clear();
    }
    endStaging();
    return failed;
}

bool fileStaging() { return files.staging; }

void fileDiscardOutputs() {
    // Closed first: the space a removed temporary holds is freed only then.
    for (Staged& s : files.staged)
        if (s.stream) fileClose(s.stream);
    {
        SigHeld blocked;
        for (const Staged& s : files.staged) {
            if (s.temp.empty()) {
                removeLink(s.name);
            } else {
                unlink(s.temp.c_str());
                files.discarded.push_back(s.name);
            }
        }
        files.staged.clear();
    }
    endStaging();
}

bool fileReplaceWithCopy(const std::string& from, const std::string& name, long long skip) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    bool ok = false;
    struct stat st;
    if (reachesCharDevice(name)) {
        const int out = open(name.c_str(), O_WRONLY | O_CLOEXEC);
        ok = out >= 0 && copyBytes(in, out, skip);
        if (out >= 0 && close(out) != 0) ok = false;
    } else if (lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
    } else {
        // Created, written and renamed (or removed) before a signal is
        // taken: no interrupt leaves the temporary behind.
        SigHeld blocked;
        int out = -1;
        const std::string temp = createTemporary(name, &out);
        if (!temp.empty()) {
            ok = copyBytes(in, out, 0);
            if (close(out) != 0) ok = false;
            if (ok) ok = rename(temp.c_str(), name.c_str()) == 0;
            if (!ok) {
                const int e = errno;
                unlink(temp.c_str());
                errno = e;
            }
        }
    }
    const int e = errno;
    close(in);
    errno = e;
    return ok;
}

void fileRemoveOutput(const std::string& path) {
    if (const Staged* s = findStaged(path)) {
        const bool direct = s->temp.empty();
        forgetStaged(path);
        if (direct) removeLink(path);
        return;
    }
    // Its temporary went with the failed call; the name is the last good file.
    if (std::find(files.discarded.begin(), files.discarded.end(), path) != files.discarded.end()) return;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) unlink(path.c_str());
}
