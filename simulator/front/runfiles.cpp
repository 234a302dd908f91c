// Inputs of a run are checked on the open descriptor, so that what is read
// is what was checked; outputs being written are noted in fixed slots that
// a signal handler can walk without allocating.
#include "runfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "errors.h"
#include "messages.h"
#include "sigguard.h"
#include "textfile.h"

namespace {

// Used here only for an input larger than its limit; a path that cannot be opened, or is not a
// regular file, is reported as smOpen.
constexpr int codeCannotRead = 23;  // could not read file
constexpr int slotCount = 8;
// runGuard keeps a name only with its terminator, so names of up to 4095 characters are guarded
// and longer ones get no slot.
constexpr size_t nameSize = 4096;
// runCreateUnique tries the tags <pid>-0 through <pid>-99; once all hundred exist it gives up.
constexpr int uniqueAttempts = 100;

// runGuard copies the name before setting used, and removeGuarded unlinks only slots whose used
// flag is set.
struct Slot {
    volatile sig_atomic_t used = 0;
    char name[nameSize] = {};
};

struct Guard {
    Slot slots[slotCount];
};
// Fixed storage, so the handler walks it without allocating.
Guard guard;

// Ends the run with a message of the form "name (why)".
[[noreturn]] void refuse(int code, const std::string& name, const std::string& why) {
    errFatal(code, (name + " (" + why + ")").c_str());
}

// What the run was writing goes with the process (called from the signal
// handler: no allocation).
void removeGuarded() {
    // A failed unlink is ignored: the handler goes on to the next slot.
    for (Slot& s : guard.slots)
        if (s.used) unlink(s.name);
}

RunFileId idOf(const struct stat& st) {
    RunFileId id;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    id.ctimeSec = st.st_ctim.tv_sec;
    id.ctimeNsec = st.st_ctim.tv_nsec;
    return id;
}

}  // namespace

bool runFileIdOf(const std::string& name, RunFileId* id) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return false;
    *id = idOf(st);
    return true;
}

// The O_NONBLOCK open lets a FIFO open without waiting for a writer, and fstat then refuses it.
// The size is checked twice: against fstat, and again as bytes arrive. With a limit of 100, a file
// that had 100 bytes at fstat but has grown to 101 while being read is refused.
bool runReadRegular(const std::string& name, long long limit, std::string* bytes) {
    const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit;
    bytes->clear();
    char buf[65536];
    while (ok) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || static_cast<long long>(bytes->size()) + n > limit) ok = false;
        else bytes->append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

// When open fails, stat separates an existing path that is no regular file from one that cannot be
// opened at all, for the message.
FILE* runOpenInput(const std::string& name, long long limit, RunFileId* id) {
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
    if (id) *id = idOf(st);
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

// With dir "/tmp/", stem "sim", pid 4321 and ext ".tmp", the names tried are /tmp/sim4321-0.tmp,
// /tmp/sim4321-1.tmp and so on. O_EXCL refuses an existing file and O_NOFOLLOW a symbolic link.
FILE* runCreateUnique(const std::string& dir, const std::string& stem, const std::string& ext, std::string* name,
                      bool text) {
    const std::string head = dir + stem + std::to_string(static_cast<long>(getpid())) + "-";
    for (int attempt = 0; attempt < uniqueAttempts; ++attempt) {
        const std::string candidate = head + std::to_string(attempt) + ext;
        *name = candidate;
        const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;  // a file a run that was cut short left behind
            // Any other failure, such as a directory that cannot be written, ends the attempts at
            // once.
            return nullptr;
        }
        FILE* f = fdopen(fd, "wb");
        if (f && text) f = WrapTextFile(f, "w");  // closes the binary stream when it fails
        else if (!f) close(fd);
        if (!f) {
            // The file just created is removed, so a failed stream leaves nothing behind.
            unlink(candidate.c_str());
            return nullptr;
        }
        return f;
    }
    return nullptr;
}

void runGuardSignals() { sigGuard(removeGuarded); }

void runReleaseSignals() {
    sigUnguard();
    // The slots are cleared after the handlers are restored.
    runReset();
}

void runReset() {
    for (Slot& s : guard.slots) s.used = 0;
}

// Takes the first free slot; at most eight files are guarded at once.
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
    // A slot out of range only resets the caller's copy, so unguarding twice does nothing.
    if (slot >= 0 && slot < slotCount) guard.slots[slot].used = 0;
    slot = -1;
}
