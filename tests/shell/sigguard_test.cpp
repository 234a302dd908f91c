// The guard against SIGINT, SIGTERM and SIGHUP: the cleanup runs first,
// then what the signal did before; an ignored signal stays ignored, and the
// guard's removal gives the earlier handlers back.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

#include "sigguard.h"

namespace {

// Lock-free atomics: safe to change from a signal handler.
std::atomic<int> cleanups = 0;
std::atomic<int> earlier = 0;
std::atomic<int> cleanupsWhenEarlierRan = -1;

void cleanup() { ++cleanups; }
void earlierHandler(int) {
    cleanupsWhenEarlierRan = cleanups.load();
    ++earlier;
}

class SigGuard : public ::testing::Test {
protected:
    void SetUp() override {
        cleanups = 0;
        earlier = 0;
        cleanupsWhenEarlierRan = -1;
        std::signal(SIGTERM, earlierHandler);
        std::signal(SIGHUP, SIG_IGN);
    }
    void TearDown() override {
        sigUnguard();
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
    }
};

TEST_F(SigGuard, CleanupThenTheEarlierHandler) {
    sigGuard(cleanup);
    std::raise(SIGTERM);
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(cleanupsWhenEarlierRan, 1);
    // A second guard only replaces the cleanup: the earlier handler is still
    // the one that stood before the first.
    sigGuard(cleanup);
    std::raise(SIGTERM);
    EXPECT_EQ(cleanups, 2);
    EXPECT_EQ(earlier, 2);
}

TEST_F(SigGuard, IgnoredSignalStaysIgnoredAndRemovalRestores) {
    sigGuard(cleanup);
    std::raise(SIGHUP);
    EXPECT_EQ(cleanups, 0);
    sigUnguard();
    std::raise(SIGTERM);
    EXPECT_EQ(cleanups, 0);
    EXPECT_EQ(earlier, 1);
}

TEST_F(SigGuard, AHeldSignalArrivesWhenItsScopeEnds) {
    sigGuard(cleanup);
    {
        SigHeld held;
        std::raise(SIGTERM);
        EXPECT_EQ(cleanups, 0);
    }
    EXPECT_EQ(cleanups, 1);
    EXPECT_EQ(earlier, 1);
}

}  // namespace
