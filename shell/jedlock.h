// The lock that makes the replacement of a JEDEC file one step against every
// other writer of it. Pass C holds it from its last look at the file under
// each JEDEC name it writes (whose design is it?) through the commit of its
// outputs; the simulator holds it from its last look at the file it read
// through the rename of its rewrite. An advisory lock (flock) on
// "<name>.lock" beside the JEDEC file, created when it is taken and removed
// by its holder before it lets go.
#pragma once

#include <string>
#include <vector>

// The lock file of a JEDEC file: its name with ".lock" added.
std::string jlkLockName(const std::string& jedName);

// The locks of the JEDEC files, held while it lives: each name once and in
// one order, so that two holders never wait on each other; it waits while
// another process holds one, and a wait of more than a second is said on
// the output once for the file: "Waiting for <name>: another compile or
// simulation is writing it". A lock that cannot be taken (its file cannot
// be created) leaves none held: held() is false and errno tells why.
class JedecLock {
public:
    explicit JedecLock(std::vector<std::string> jedNames);
    ~JedecLock();
    JedecLock(const JedecLock&) = delete;
    JedecLock& operator=(const JedecLock&) = delete;
    bool held() const { return held_; }
    // The lock file that could not be made, when held() is false.
    const std::string& failedName() const { return failed_; }

private:
    struct Held {
        std::string name;
        int fd;
    };
    std::vector<Held> locks_;
    bool held_ = false;
    std::string failed_;
    void release();
};

// Tests: called each time the locks of a JedecLock are all held, before
// the step they guard (null: none).
void jlkSetHeldHook(void (*hook)());
