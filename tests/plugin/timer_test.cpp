// Timers over the manual clock.
#include <gtest/gtest.h>

#include "timer.h"

namespace {

// Counts calls to the timer procedure below; the test that uses it resets it first.
int procTicks = 0;
void countTicks(HWND, UINT, std::uintptr_t, std::uint32_t) { ++procTicks; }

TEST(Timer, ManualClockFiresEveryTickOnTheWay) {
    ManualClock clock;
    HWND w = CreateRecorder();
    EXPECT_EQ(SetTimer(w, 1, 60000), 1u);
    // One millisecond short of the interval nothing has arrived.
    clock.Advance(59999);
    EXPECT_TRUE(RecordedMessages(w).empty());
    clock.Advance(1);
    clock.Advance(60000 * 99);
    // One WM_TIMER comes for each interval crossed: 1 at 60000 ms, then 99 more.
    auto got = RecordedMessages(w);
    ASSERT_EQ(got.size(), 100u);
    EXPECT_EQ(got[0].message, WM_TIMER);
    EXPECT_EQ(got[0].wParam, 1u);
    // Right after a tick, the next one is a full interval away.
    EXPECT_EQ(NextTimerDueIn(), 60000);
    EXPECT_TRUE(KillTimer(w, 1));
    clock.Advance(600000);
    EXPECT_EQ(RecordedMessages(w).size(), 100u);
    // A timer already killed cannot be killed again.
    EXPECT_FALSE(KillTimer(w, 1));
    DestroyWindow(w);
}

TEST(Timer, RestartProceduresAndDeadWindows) {
    ManualClock clock;
    procTicks = 0;
    // With no window, SetTimer hands back a new nonzero id; 3500 ms then gives three calls.
    std::uintptr_t id = SetTimer(nullptr, 0, 1000, countTicks);
    ASSERT_NE(id, 0u);
    clock.Advance(3500);
    EXPECT_EQ(procTicks, 3);
    SetTimer(nullptr, id, 1000, countTicks);  // restarts from now
    clock.Advance(999);
    EXPECT_EQ(procTicks, 3);
    clock.Advance(1);
    EXPECT_EQ(procTicks, 4);
    KillTimer(nullptr, id);

    HWND w = CreateRecorder();
    SetTimer(w, 7, 10);
    DestroyWindow(w);
    clock.Advance(100);  // its window is gone: the timer goes too
    EXPECT_FALSE(TimerActive(w, 7));
    // A destroyed window cannot take a new timer, and with none left NextTimerDueIn reports -1.
    EXPECT_EQ(SetTimer(w, 7, 10), 0u);
    EXPECT_EQ(NextTimerDueIn(), -1);
}

// A clock whose time the test sets directly, so timers fire only when FireDueTimers is called.
class JumpClock : public TimerClock {
public:
    std::uint64_t now = 0;
    std::uint64_t NowMs() override { return now; }
};

TEST(Timer, FireDueTimersTakesEachDueTimerOnce) {
    JumpClock clock;
    TimerClock* previous = SetTimerClock(&clock);
    HWND w = CreateRecorder();
    SetTimer(w, 1, 100);
    SetTimer(w, 2, 300);
    EXPECT_EQ(FireDueTimers(), 0);
    clock.now = 1000;  // both overdue: each fires once, not once per interval
    EXPECT_EQ(NextTimerDueIn(), 0);
    EXPECT_EQ(FireDueTimers(), 2);
    EXPECT_EQ(RecordedMessages(w).size(), 2u);
    EXPECT_EQ(FireDueTimers(), 0);
    // After firing, timer 1 is due 100 ms from the current time, so overdue timers restart from
    // now rather than catching up.
    EXPECT_EQ(NextTimerDueIn(), 100);
    KillTimer(w, 1);
    KillTimer(w, 2);
    DestroyWindow(w);
    // The earlier clock is put back for the tests that follow.
    SetTimerClock(previous);
}

}  // namespace
