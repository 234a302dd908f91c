// SIGINT, SIGTERM and SIGHUP while outputs are being written: the caller's
// cleanup removes what it was writing (it must be async-signal-safe), then
// the signal does what it did before the guard was set.
#pragma once

#include <csignal>

// Sets the guard with its cleanup; a signal the process ignores is left
// alone (it ends nothing). Without sigUnguard in between, a second call
// only replaces the cleanup.
void sigGuard(void (*cleanup)());
// The handlers that stood before back; no cleanup.
void sigUnguard();

// The guarded signals held back for a scope, so that a cleanup never sees a
// list half changed; one that arrives meanwhile is delivered at its end.
class SigHeld {
public:
    SigHeld();
    ~SigHeld();
    SigHeld(const SigHeld&) = delete;
    SigHeld& operator=(const SigHeld&) = delete;

private:
    sigset_t saved_;
};
