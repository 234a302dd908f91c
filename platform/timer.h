// Window timers over a replaceable clock. A due timer sends its window
// WM_TIMER (wParam the timer id) or calls its procedure. Message loops call
// FireDueTimers; a test puts in a ManualClock and runs hours of ticks by
// advancing it.
#pragma once

#include <cstdint>

#include "window.h"

using TIMERPROC = void (*)(HWND, UINT, std::uintptr_t, std::uint32_t);

// Starts or restarts timer id of the window (id 0 and a null window: a new
// id is chosen). Returns the id, 0 on failure (interval 0 is taken as 1 ms).
std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapseMs, TIMERPROC proc = nullptr);
bool KillTimer(HWND hwnd, std::uintptr_t id);
bool TimerActive(HWND hwnd, std::uintptr_t id);

class TimerClock {
public:
    virtual ~TimerClock() = default;
    virtual std::uint64_t NowMs() = 0;
};

// The clock in use (never null); null puts the system's steady clock back.
TimerClock* SetTimerClock(TimerClock* clock);
std::uint64_t TimerNow();

// Fires every timer due now, each once; returns how many fired.
int FireDueTimers();
// Milliseconds until the next timer is due (0: one is due), -1 with none.
std::int64_t NextTimerDueIn();

// A clock that moves only when told; Advance fires every timer that falls
// due on the way, at its own time and in time order.
class ManualClock : public TimerClock {
public:
    ManualClock() : previous_(SetTimerClock(this)) {}
    ~ManualClock() override { SetTimerClock(previous_); }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;
    std::uint64_t NowMs() override { return now_; }
    void Advance(std::uint64_t ms);

private:
    std::uint64_t now_ = 0;
    TimerClock* previous_;
};
