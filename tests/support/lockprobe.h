// Whether another holder of a JEDEC file's lock would have to wait: a
// probe that takes it without waiting (and lets go at once) where it can;
// and another process's step under the lock, started the moment a run
// holds it.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "jedlock.h"

inline bool jedLockTaken(const std::string& jedName) {
    const int fd = open(jlkLockName(jedName).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return busy;
}

// A child started from the lock's hook (jlkSetHeldHook): it tells at once
// whether it found the JEDEC file's lock taken, then runs its step under
// that lock and ends with the step's result. When it found the lock free,
// the parent waits until it has ended, so that its step comes first.
struct LockedStep {
    pid_t child = -1;
    bool lockWasTaken = false;
    int status = -1;

    void start(const std::string& jedName, const std::function<int()>& step) {
        int ready[2];
        if (pipe(ready) != 0) return;
        child = fork();
        if (child == 0) {
            close(ready[0]);
            jlkSetHeldHook(nullptr);  // the child's own lock starts nothing
            if (write(ready[1], jedLockTaken(jedName) ? "t" : "f", 1) != 1) _exit(2);
            int result;
            {
                const JedecLock lock({jedName});
                result = step();
            }
            _exit(result);
        }
        close(ready[1]);
        char c = 0;
        lockWasTaken = read(ready[0], &c, 1) == 1 && c == 't';
        close(ready[0]);
        if (!lockWasTaken) wait();
    }
    // The child's exit status once it has ended.
    int wait() {
        if (child > 0 && waitpid(child, &status, 0) == child) child = -1;
        return status;
    }
};
