// Making and claiming job ids.
#include "jobid.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// Process ids stay below this (the kernel's limit), so pid + attempt * limit
// is one number per live process and attempt, and below 36^5.
constexpr unsigned long pidLimit = 1ul << 22;

// The preprocessed source, the three intermediate files and the job's copy
// of the listing.
const char* const kinds[] = {"VA", "VB", "VM", "VC", "VL"};
constexpr int kindCount = 5;

// The job being run, for the signal handler: its temporary names, ready
// to unlink, and the handlers it replaced.
constexpr int guardedSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct JobGuard {
    char names[kindCount][16] = {};
    volatile sig_atomic_t active = 0;
    struct sigaction previous[3] = {};
    bool installed[3] = {};  // the handler was set (the signal was not ignored)
};
JobGuard guard;

// An interrupted job leaves nothing behind; the signal then takes the
// course it had before the job (the caller's handler, which the signal,
// held until this one returns, reaches next, or the end of the process).
void onSignal(int sig) {
    if (guard.active)
        for (const char* name : guard.names) unlink(name);
    for (int i = 0; i < 3; ++i)
        if (guardedSignals[i] == sig && guard.installed[i]) sigaction(sig, &guard.previous[i], nullptr);
    raise(sig);
}

void guardJob(const std::string& id) {
    for (int k = 0; k < kindCount; ++k) {
        std::string name = kinds[k] + id;
        std::strncpy(guard.names[k], name.c_str(), sizeof guard.names[k] - 1);
    }
    guard.active = 1;
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : guardedSignals) sigaddset(&sa.sa_mask, s);
    for (int i = 0; i < 3; ++i) {
        // A signal the process ignores (nohup, a shell's background job)
        // ends nothing, so it has nothing to clean up: it stays ignored.
        guard.installed[i] = false;
        if (sigaction(guardedSignals[i], nullptr, &guard.previous[i]) != 0) continue;
        if (!(guard.previous[i].sa_flags & SA_SIGINFO) && guard.previous[i].sa_handler == SIG_IGN) continue;
        guard.installed[i] = sigaction(guardedSignals[i], &sa, &guard.previous[i]) == 0;
    }
}

void unguardJob() {
    if (!guard.active) return;
    for (int i = 0; i < 3; ++i)
        if (guard.installed[i]) sigaction(guardedSignals[i], &guard.previous[i], nullptr);
    guard.active = 0;
}

}  // namespace

std::string jobIdFor(unsigned long pid, int attempt) {
    unsigned long n = pid % pidLimit + static_cast<unsigned long>(attempt) * pidLimit;
    std::string id = "000000";
    for (int i = 5; i >= 1; --i, n /= 36) id[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
    return id;
}

int jobClaim(std::string* id) {
    // VA<id> is created with the signals held and guarded before they are
    // let through: an interrupt never leaves it behind.
    sigset_t held, before;
    sigemptyset(&held);
    for (int s : guardedSignals) sigaddset(&held, s);
    for (int attempt = 0; attempt < jobAttempts; ++attempt) {
        std::string candidate = jobIdFor(static_cast<unsigned long>(getpid()), attempt);
        sigprocmask(SIG_BLOCK, &held, &before);
        int fd = open(("VA" + candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            const int e = errno;
            sigprocmask(SIG_SETMASK, &before, nullptr);
            if (e == EEXIST) continue;
            errno = e;
            return -1;
        }
        // The names themselves: a link, dangling or not, holds its id too.
        bool inUse = false;
        struct stat st;
        for (int k = 1; k < kindCount; ++k) inUse = inUse || lstat((kinds[k] + candidate).c_str(), &st) == 0;
        if (!inUse) {
            *id = candidate;
            guardJob(candidate);
            sigprocmask(SIG_SETMASK, &before, nullptr);
            return fd;
        }
        close(fd);
        unlink(("VA" + candidate).c_str());
        sigprocmask(SIG_SETMASK, &before, nullptr);
    }
    errno = EEXIST;
    return -1;
}

void jobRelease(const std::string& id) {
    for (const char* kind : kinds) unlink((kind + id).c_str());
    unguardJob();
}
