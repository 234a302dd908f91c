// The JEDEC file's lock: while it is held another holder would wait; let go,
// its file is gone; an empty lock file a killed holder left is taken over
// and removed; a link planted under its name is removed, never followed;
// a name that cannot take a lock file holds nothing; a wait of more than a
// second is said on the output.
#include "jedlock.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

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

TEST(JedecLock, ANameThatTakesNoLockFileHoldsNone) {
    TempDir dir;
    const std::string a = dir.file("a.jed"), b = dir.file("b.jed");
    fs::create_directory(b + ".lock");
    const JedecLock lock({a, b});
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.failedName(), b + ".lock");
    EXPECT_FALSE(fs::exists(a + ".lock"));
}

// Another process holds the lock for a second and a half (its hook, called
// the moment it holds it, tells the test so and keeps it): the wait is said
// on the output once, naming the JEDEC file, and the lock is then taken. A
// lock that is free is taken without a word.
int heldSignal = -1;
void holdASecondAndAHalf() {
    if (write(heldSignal, "h", 1) != 1) _exit(2);
    usleep(1500 * 1000);
}

TEST(JedecLock, AWaitOfMoreThanASecondIsSaid) {
    TempDir dir;
    const std::string jed = dir.file("a.jed");
    HWND list = CreateListBox();
    wpSetWindow(list);
    {
        const JedecLock free({jed});
        EXPECT_TRUE(free.held());
    }
    EXPECT_EQ(ListBoxLines(list), std::vector<std::string>{});
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        close(ready[0]);
        heldSignal = ready[1];
        jlkSetHeldHook(holdASecondAndAHalf);
        { const JedecLock lock({jed}); }
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    {
        const JedecLock waited({jed});
        EXPECT_TRUE(waited.held());
    }
    int status = -1;
    EXPECT_EQ(waitpid(holder, &status, 0), holder);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ListBoxLines(list),
              std::vector<std::string>{"Waiting for " + jed + ": another compile or simulation is writing it"});
    wpSetWindow(nullptr);
    DestroyWindow(list);
}

}  // namespace
