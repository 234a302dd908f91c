// Whether another holder of a JEDEC file's lock would have to wait: a
// probe that takes it without waiting (and lets go at once) where it can.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "jedlock.h"

inline bool jedLockTaken(const std::string& jedName) {
    const int fd = open(jlkLockName(jedName).c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const bool busy = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return busy;
}
