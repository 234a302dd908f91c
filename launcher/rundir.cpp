// The run's own directory under TMPDIR, its removal at the end of the job
// (by SIGINT, SIGTERM or SIGHUP too) and the sweep of those that killed
// runs left.
#include "rundir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "files.h"
#include "sigguard.h"

namespace {

// The run directory of the job, for the signal handler.
struct RunGuard {
    char path[4096] = {};
    int fd = -1;
    volatile sig_atomic_t active = 0;
};
RunGuard guard;

// Removes the regular files of the open directory fd. Only system calls, so
// that the signal handler can call it.
void removeFiles(int fd) {
    struct Entry {
        unsigned long long ino;
        long long off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
    };
    alignas(8) char buffer[4096];
    // Each pass removes what it read; the next reads the directory afresh.
    for (bool removed = true; removed;) {
        removed = false;
        if (lseek(fd, 0, SEEK_SET) < 0) return;
        for (;;) {
            const long n = syscall(SYS_getdents64, fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const Entry* e = reinterpret_cast<const Entry*>(buffer + at);
                at += e->reclen;
                bool file = e->type == DT_REG;
                if (e->type == DT_UNKNOWN) {
                    struct stat st;
                    file = fstatat(fd, e->name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
                }
                if (file && unlinkat(fd, e->name, 0) == 0) removed = true;
            }
        }
    }
}

// At the job's end, and from the signal guard: then the signal takes its
// earlier course (the handler before the guard, or the end of the process).
void removeRunDirectory() {
    if (!guard.active) return;
    removeFiles(guard.fd);
    rmdir(guard.path);
    guard.active = 0;
}

// The process in a name runDirStem + "<pid>-" + six letters or digits, as
// mkdtemp makes it; 0 for any other name.
pid_t runOwner(const char* name) {
    const char* p = nullptr;
    const pid_t pid = filePidAfterStem(name, runDirStem, &p);
    if (!pid) return 0;
    for (int i = 0; i < 6; ++i, ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9'))) return 0;
    return *p ? 0 : pid;
}

}  // namespace

std::string runDirBase() {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    if (base[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) base = std::string(cwd) + "/" + base;
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base;
}

void runDirSweep(const std::string& base) {
    DIR* d = opendir(base.c_str());
    if (!d) return;
    const int at = dirfd(d);
    while (const dirent* e = readdir(d)) {
        const pid_t owner = runOwner(e->d_name);
        if (!owner || owner == getpid() || kill(owner, 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (fstatat(at, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
            continue;
        const int fd = openat(at, e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        removeFiles(fd);
        close(fd);
        unlinkat(at, e->d_name, AT_REMOVEDIR);
    }
    closedir(d);
}

RunDirectory::RunDirectory() {
    const std::string base = runDirBase();
    runDirSweep(base);
    std::string name = base + "/" + runDirStem + std::to_string(static_cast<long>(getpid())) + "-XXXXXX";
    // Made and guarded with the signals held: no interrupt leaves it behind.
    SigHeld held;
    if (name.size() >= sizeof guard.path) errno = ENAMETOOLONG;
    if (name.size() >= sizeof guard.path || !mkdtemp(name.data()))
        throw std::runtime_error("Cannot make a directory for the run in " + base + ": " + std::strerror(errno));
    // The directory current before is held open to return to it.
    const int before = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 || fchdir(fd) != 0) {
        const int e = errno;
        if (fd >= 0) close(fd);
        if (before >= 0) close(before);
        rmdir(name.c_str());
        errno = e;
        throw std::runtime_error("Cannot make " + name + " the current directory: " + std::strerror(errno));
    }
    path_ = name;
    before_ = before;
    std::memcpy(guard.path, name.c_str(), name.size() + 1);
    guard.fd = fd;
    guard.active = 1;
    sigGuard(removeRunDirectory);
}

RunDirectory::~RunDirectory() {
    {
        SigHeld held;
        removeRunDirectory();
        close(guard.fd);
        guard.fd = -1;
        sigUnguard();
    }
    if (before_ >= 0) {
        [[maybe_unused]] const int back = fchdir(before_);
        close(before_);
    }
}
