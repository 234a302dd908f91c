// One guard against the signals that end a run, for every pass that writes
// files under a temporary name.
#include "sigguard.h"

namespace {

// A signal's position here indexes `previous` and `handled`, and onSignal finds the entry for the
// signal it got by searching this array.
constexpr int guarded[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int guardedCount = 3;

struct GuardState {
    // volatile so that the handler loads the pointer stored last; onSignal reads it once into a
    // local before calling it.
    void (*volatile cleanup)() = nullptr;
    struct sigaction previous[guardedCount] = {};
    bool handled[guardedCount] = {};
    bool set = false;
};
GuardState guard;

sigset_t guardedSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : guarded) sigaddset(&set, s);
    return set;
}

void onSignal(int sig, siginfo_t* info, void* context) {
    if (void (*cleanup)() = guard.cleanup) cleanup();
    for (int i = 0; i < guardedCount; ++i) {
        if (guarded[i] != sig) continue;
        const struct sigaction& before = guard.previous[i];
        if (before.sa_flags & SA_SIGINFO) {
            before.sa_sigaction(sig, info, context);
        } else if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
            before.sa_handler(sig);
        } else {
            // Blocked while this handler runs: delivered, by default, on return.
            signal(sig, SIG_DFL);
            raise(sig);
        }
    }
}

}  // namespace

void sigGuard(void (*cleanup)()) {
    guard.cleanup = cleanup;
    if (guard.set) return;
    guard.set = true;
    struct sigaction sa = {};
    sa.sa_sigaction = onSignal;
    sa.sa_flags = SA_SIGINFO;
    // All three signals are blocked while the handler runs, so a second guarded signal cannot
    // start the cleanup again in the middle of the first.
    sa.sa_mask = guardedSet();
    for (int i = 0; i < guardedCount; ++i) {
        struct sigaction before = {};
        if (sigaction(guarded[i], nullptr, &before) != 0) continue;
        if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) continue;
        // handled marks only the signals whose handler was installed, so sigUnguard restores just
        // those and leaves an ignored signal as it was.
        guard.handled[i] = sigaction(guarded[i], &sa, &guard.previous[i]) == 0;
    }
}

void sigUnguard() {
    for (int i = 0; i < guardedCount; ++i) {
        if (guard.handled[i]) sigaction(guarded[i], &guard.previous[i], nullptr);
        guard.handled[i] = false;
    }
    guard.set = false;
    guard.cleanup = nullptr;
}

SigHeld::SigHeld() {
    const sigset_t set = guardedSet();
    // saved_ receives the mask as it was, and the destructor sets it back whole, so nested holds
    // release the signals only when the outermost one ends.
    sigprocmask(SIG_BLOCK, &set, &saved_);
}

SigHeld::~SigHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
