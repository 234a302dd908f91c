// The JEDEC file's lock: while it is held another holder would wait; let go,
// its file is gone; an empty lock file a killed holder left is taken over
// and removed; a link planted under its name is removed, never followed;
// a name that cannot take a lock file holds nothing; a wait of more than a
// second is said on the output.
#include "jedlock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "lockprobe.h"
#include "output.h"
#include "testfiles.h"
#include "window.h"

namespace {

namespace fs = std::filesystem;

TEST(JedecLock, HeldWhileItLivesAndLeavesNoFile) {
    TempDir dir;
    const std::string a = dir.file("a.jed"), b = dir.file("b.jed");
    EXPECT_EQ(jlkLockName(a), a + ".lock");
    struct Case {
        const char* what;
        std::function<void()> before;
    } cases[] = {
        {"nothing under the name", [] {}},
        {"a lock file a killed holder left", [&] { writeFile(a + ".lock", ""); }},
        {"a link planted under the name", [&] { fs::create_symlink(dir.file("elsewhere"), a + ".lock"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        {
            const JedecLock lock({b, a, a});
            ASSERT_TRUE(lock.held()) << std::strerror(errno);
            EXPECT_TRUE(jedLockTaken(a));
            EXPECT_TRUE(jedLockTaken(b));
        }
        EXPECT_FALSE(fs::exists(dir.file("elsewhere")));
        EXPECT_EQ(filesStartingWith(dir.path(), ""), std::vector<std::string>{});
    }
}

// A holder that gets the lock of a file its holder removed meanwhile takes
// the lock of the file now under the name: here the first holder's file is
// opened before it lets go and locked after.
TEST(JedecLock, ALockFileRemovedMeanwhileLocksNothing) {
    TempDir dir;
    const std::string jed = dir.file("x.jed");
    int stale = -1;
    {
        const JedecLock first({jed});
        ASSERT_TRUE(first.held());
        stale = open(jlkLockName(jed).c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(stale, 0);
    }
    ASSERT_EQ(flock(stale, LOCK_EX | LOCK_NB), 0);  // the removed file's lock
    {
        const JedecLock second({jed});
        EXPECT_TRUE(second.held());
        EXPECT_TRUE(jedLockTaken(jed));
    }
    close(stale);
}

// Whether the kernel's lock table shows a holder waiting for the flock of
// the file now under the name.
bool awaited(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) return false;
    char id[64];
    std::snprintf(id, sizeof id, " %02x:%02x:%llu ", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream in("/proc/locks");
    for (std::string line; std::getline(in, line);)
        if (line.find("-> FLOCK") != std::string::npos && line.find(id) != std::string::npos) return true;
    return false;
}

std::atomic<bool> heldByWaiter{false};

// A holder waiting on a lock file that is removed and made anew under the
// name by another holder, who takes the new one before the old one is let
// go: the waiter gets the old file's lock, finds another file under the
// name and waits for that one; it never goes on while the other holds the
// name's file, nor removes it.
TEST(JedecLock, AWaiterOnAReplacedLockFileWaitsForTheNewOne) {
    TempDir dir;
    const std::string jed = dir.file("x.jed"), name = jlkLockName(jed);
    auto waitUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 20000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    const int old = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(old, 0);
    ASSERT_EQ(flock(old, LOCK_EX), 0);
    heldByWaiter = false;
    jlkSetHeldHook([] { heldByWaiter = true; });
    std::thread waiter([&] { const JedecLock lock({jed}); });
    ASSERT_TRUE(waitUntil([&] { return awaited(name); }));
    // the other holder's new file under the name, taken, then the old let go
    ASSERT_EQ(unlink(name.c_str()), 0);
    const int now = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    ASSERT_GE(now, 0);
    ASSERT_EQ(flock(now, LOCK_EX), 0);
    struct stat mine;
    ASSERT_EQ(fstat(now, &mine), 0);
    close(old);
    EXPECT_TRUE(waitUntil([&] { return heldByWaiter || awaited(name); }));
    EXPECT_FALSE(heldByWaiter);
    struct stat under;
    EXPECT_TRUE(lstat(name.c_str(), &under) == 0 && under.st_ino == mine.st_ino);
    // the other holder lets go as a holder does: its file removed first
    unlink(name.c_str());
    close(now);
    waiter.join();
    jlkSetHeldHook(nullptr);
    EXPECT_TRUE(heldByWaiter);
    EXPECT_EQ(filesStartingWith(dir.path(), ""), std::vector<std::string>{});
}

TEST(JedecLock, ANameThatTakesNoLockFileHoldsNone) {
    TempDir dir;
    const std::string a = dir.file("a.jed"), b = dir.file("b.jed");
    fs::create_directory(b + ".lock");
    const JedecLock lock({a, b});
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.failedName(), b + ".lock");
    EXPECT_FALSE(fs::exists(a + ".lock"));
}

// Another process holds the lock for a time (its hook, called the moment
// it holds it, tells the test so and keeps it): a wait of more than a
// second is said on the output once, naming the JEDEC file, and the lock
// is then taken; a wait of half a second, and a lock that is free, are
// taken without a word.
int heldSignal = -1;
useconds_t holdFor = 0;
void holdAWhile() {
    if (write(heldSignal, "h", 1) != 1) _exit(2);
    usleep(holdFor);
}

TEST(JedecLock, AWaitOfMoreThanASecondIsSaid) {
    TempDir dir;
    const std::string jed = dir.file("a.jed");
    const std::string note = "Waiting for " + jed + ": another compile or simulation is writing it";
    struct Case {
        int heldMs;  // 0: the lock is free
        std::vector<std::string> said;
    } cases[] = {{0, {}}, {500, {}}, {1500, {note}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heldMs);
        HWND list = CreateListBox();
        wpSetWindow(list);
        pid_t holder = 0;
        if (c.heldMs > 0) {
            int ready[2];
            ASSERT_EQ(pipe(ready), 0);
            holder = fork();
            if (holder == 0) {
                close(ready[0]);
                heldSignal = ready[1];
                holdFor = static_cast<useconds_t>(c.heldMs) * 1000;
                jlkSetHeldHook(holdAWhile);
                { const JedecLock lock({jed}); }
                _exit(0);
            }
            close(ready[1]);
            char ch = 0;
            ASSERT_EQ(read(ready[0], &ch, 1), 1);
            close(ready[0]);
        }
        const auto start = std::chrono::steady_clock::now();
        {
            const JedecLock waited({jed});
            EXPECT_TRUE(waited.held());
        }
        const auto waitedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (holder > 0) {
            int status = -1;
            EXPECT_EQ(waitpid(holder, &status, 0), holder);
            EXPECT_EQ(status, 0);
            EXPECT_GE(waitedMs, c.heldMs / 2);  // it did wait
        }
        EXPECT_EQ(ListBoxLines(list), c.said);
        wpSetWindow(nullptr);
        DestroyWindow(list);
    }
}

}  // namespace
