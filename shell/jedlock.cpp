// The JEDEC file's lock. A lock file is removed by its holder while it holds
// it, so a process that opened the name before and then gets the lock of a
// file no longer under the name tries again: only the file under the name
// locks anything.
#include "jedlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "output.h"

namespace {

void (*heldHook)() = nullptr;

// A wait longer than this is said on the output, once.
constexpr long noteAfterMs = 1000;
constexpr long pollMs = 20;

long elapsedMs(const timespec& since) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since.tv_sec) * 1000 + (now.tv_nsec - since.tv_nsec) / 1000000;
}

// The lock of fd, waited for: tried without waiting until a second has
// passed, then said on the output (the JEDEC file's name, unless noted
// already) and waited for.
int waitForLock(int fd, const std::string& jedName, bool* noted) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return -1;
        if (elapsedMs(start) >= noteAfterMs) break;
        const timespec pause = {0, pollMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
    if (!*noted) wpMsgPrintf("Waiting for %s: another compile or simulation is writing it\n", jedName.c_str());
    *noted = true;
    int r;
    while ((r = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return r;
}

// The lock of one name, waited for; the descriptor, or -1 with errno.
int lockOne(const std::string& name, const std::string& jedName) {
    bool noted = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Without waiting for a writer, should a FIFO stand under the name.
        const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd < 0) {
            // A link planted under the name is removed, never followed.
            struct stat st;
            if (errno == ELOOP && lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && unlink(name.c_str()) == 0)
                continue;
            return -1;
        }
        struct stat mine, now;
        if (fstat(fd, &mine) != 0 || !S_ISREG(mine.st_mode)) {
            close(fd);
            errno = EEXIST;
            return -1;
        }
        if (waitForLock(fd, jedName, &noted) != 0) {
            const int e = errno;
            close(fd);
            errno = e;
            return -1;
        }
        if (lstat(name.c_str(), &now) == 0 && now.st_dev == mine.st_dev && now.st_ino == mine.st_ino) return fd;
        close(fd);  // its holder removed it meanwhile: the name's new file locks
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

std::string jlkLockName(const std::string& jedName) { return jedName + ".lock"; }

JedecLock::JedecLock(std::vector<std::string> jedNames) {
    std::sort(jedNames.begin(), jedNames.end());
    jedNames.erase(std::unique(jedNames.begin(), jedNames.end()), jedNames.end());
    for (const std::string& jed : jedNames) {
        const std::string name = jlkLockName(jed);
        const int fd = lockOne(name, jed);
        if (fd < 0) {
            const int e = errno;
            failed_ = name;
            release();
            errno = e;
            return;
        }
        locks_.push_back(Held{name, fd});
    }
    held_ = true;
    if (heldHook) heldHook();
}

JedecLock::~JedecLock() { release(); }

void JedecLock::release() {
    for (auto it = locks_.rbegin(); it != locks_.rend(); ++it) {
        unlink(it->name.c_str());
        // Let go explicitly: a child forked meanwhile shares the descriptor.
        flock(it->fd, LOCK_UN);
        close(it->fd);
    }
    locks_.clear();
    held_ = false;
}

void jlkSetHeldHook(void (*hook)()) { heldHook = hook; }
