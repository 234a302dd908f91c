// Inputs of a run are checked on the open descriptor, so that what is read
// is what was checked; outputs being written are noted in fixed slots that
// a signal handler can walk without allocating.
#include "runfiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors.h"
#include "messages.h"

namespace {

constexpr int codeCannotRead = 23;  // could not read file
constexpr int guardedSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int signalCount = 3;
constexpr int slotCount = 8;
constexpr size_t nameSize = 4096;
constexpr int uniqueAttempts = 100;

struct Slot {
    volatile sig_atomic_t used = 0;
    char name[nameSize] = {};
};

struct Guard {
    Slot slots[slotCount];
    struct sigaction previous[signalCount] = {};
    bool installed[signalCount] = {};
};
Guard guard;

[[noreturn]] void refuse(int code, const std::string& name, const std::string& why) {
    errFatal(code, (name + " (" + why + ")").c_str());
}

// Removes what the run was writing, then lets the signal end the process
// through the handler that stood before: it is held back until this one
// returns.
void onSignal(int sig) {
    for (Slot& s : guard.slots)
        if (s.used) unlink(s.name);
    for (int i = 0; i < signalCount; ++i)
        if (guardedSignals[i] == sig && guard.installed[i]) {
            sigaction(sig, &guard.previous[i], nullptr);
            guard.installed[i] = false;
        }
    raise(sig);
}

sigset_t guardedSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : guardedSignals) sigaddset(&set, s);
    return set;
}

}  // namespace

FILE* runOpenInput(const std::string& name, long long limit) {
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        struct stat st;
        if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) refuse(smOpen, name, "not a regular file");
        errFatal(smOpen, name.c_str());
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        errFatal(smOpen, name.c_str());
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        refuse(smOpen, name, "not a regular file");
    }
    if (st.st_size > limit) {
        close(fd);
        refuse(codeCannotRead, name, "larger than " + std::to_string(limit) + " bytes");
    }
    // A regular file never waits; reads are plain reads again.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        errFatal(smOpen, name.c_str());
    }
    return f;
}

FILE* runCreateUnique(const std::string& dir, const std::string& stem, const std::string& ext, std::string* name) {
    const std::string head = dir + stem + std::to_string(static_cast<long>(getpid())) + "-";
    for (int attempt = 0; attempt < uniqueAttempts; ++attempt) {
        const std::string candidate = head + std::to_string(attempt) + ext;
        *name = candidate;
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // a file a run that was cut short left behind
            return nullptr;
        }
        FILE* f = fdopen(fd, "wb");
        if (!f) {
            close(fd);
            unlink(candidate.c_str());
            return nullptr;
        }
        return f;
    }
    return nullptr;
}

void runGuardSignals() {
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sa.sa_mask = guardedSet();
    for (int i = 0; i < signalCount; ++i) {
        struct sigaction old = {};
        if (sigaction(guardedSignals[i], nullptr, &old) != 0) continue;
        if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;
        guard.previous[i] = old;
        guard.installed[i] = sigaction(guardedSignals[i], &sa, nullptr) == 0;
    }
}

void runReleaseSignals() {
    for (int i = 0; i < signalCount; ++i) {
        if (guard.installed[i]) sigaction(guardedSignals[i], &guard.previous[i], nullptr);
        guard.installed[i] = false;
    }
    runReset();
}

void runReset() {
    for (Slot& s : guard.slots) s.used = 0;
}

int runGuard(const std::string& name) {
    if (name.size() >= nameSize) return -1;
    for (int i = 0; i < slotCount; ++i) {
        Slot& s = guard.slots[i];
        if (s.used) continue;
        std::memcpy(s.name, name.c_str(), name.size() + 1);
        s.used = 1;
        return i;
    }
    return -1;
}

void runUnguard(int& slot) {
    if (slot >= 0 && slot < slotCount) guard.slots[slot].used = 0;
    slot = -1;
}

RunSignalsHeld::RunSignalsHeld() {
    const sigset_t set = guardedSet();
    sigprocmask(SIG_BLOCK, &set, &old_);
}

RunSignalsHeld::~RunSignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
