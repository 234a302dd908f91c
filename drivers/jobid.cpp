// Making and claiming job ids.
#include "jobid.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Process ids stay below this (the kernel's limit), so pid + attempt * limit
// is one number per live process and attempt, and below 36^5.
constexpr unsigned long pidLimit = 1ul << 22;

const char* const kinds[] = {"VA", "VB", "VM", "VC"};

}  // namespace

std::string jobIdFor(unsigned long pid, int attempt) {
    unsigned long n = pid % pidLimit + static_cast<unsigned long>(attempt) * pidLimit;
    std::string id = "000000";
    for (int i = 5; i >= 1; --i, n /= 36) id[i] = "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36];
    return id;
}

int jobClaim(std::string* id) {
    for (int attempt = 0; attempt < jobAttempts; ++attempt) {
        std::string candidate = jobIdFor(static_cast<unsigned long>(getpid()), attempt);
        int fd = open(("VA" + candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        bool inUse = false;
        for (int k = 1; k < 4; ++k) inUse = inUse || access((kinds[k] + candidate).c_str(), F_OK) == 0;
        if (!inUse) {
            *id = candidate;
            return fd;
        }
        close(fd);
        unlink(("VA" + candidate).c_str());
    }
    errno = EEXIST;
    return -1;
}

void jobRelease(const std::string& id) {
    for (const char* kind : kinds) unlink((kind + id).c_str());
}
