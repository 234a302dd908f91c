// Timer table and the clocks.
#include "timer.h"

#include <chrono>
#include <vector>

namespace {

// One timer, keyed by its window together with its id. due is an absolute time in milliseconds on
// the clock in use, and interval is never 0.
struct Timer {
    HWND hwnd;
    std::uintptr_t id;
    std::uint64_t interval;
    std::uint64_t due;
    TIMERPROC proc;
};

// The default clock: whole milliseconds of std::chrono::steady_clock, which never goes backwards.
class SteadyClock : public TimerClock {
public:
    std::uint64_t NowMs() override {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
};

struct TimerState {
    std::vector<Timer> timers;
    SteadyClock steady;
    // Points at steady or at whatever clock SetTimerClock installed. It is filled in on first use,
    // so TimerNow never reads it as null.
    TimerClock* clock = nullptr;
    // The next id given to a window-less timer that asks for one; it rises by one per such
    // request.
    std::uintptr_t nextId = 0x7F00;
};

TimerState& state() {
    static auto* s = new TimerState;  // lives for the process
    if (!s->clock) s->clock = &s->steady;
    return *s;
}

// A linear search by window and id. The pointer it returns is only valid until the vector changes,
// meaning a push_back in SetTimer or an erase in KillTimer.
Timer* find(HWND hwnd, std::uintptr_t id) {
    for (Timer& t : state().timers)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

// The earliest due timer at or before limit, as its window and id.
bool earliest(std::uint64_t limit, HWND* hwnd, std::uintptr_t* id, std::uint64_t* due) {
    bool found = false;
    for (const Timer& t : state().timers) {
        // A later timer replaces the current pick only when it is due strictly earlier, so ties go
        // to the entry that was added first. With dues 30, 20, 20 and limit 25, the second entry
        // wins.
        if (t.due > limit || (found && t.due >= *due)) continue;
        *hwnd = t.hwnd;
        *id = t.id;
        *due = t.due;
        found = true;
    }
    return found;
}

void fire(HWND hwnd, std::uintptr_t id, std::uint64_t now) {
    // The timer is looked up again by key, because a callback fired just before may have killed it
    // or changed the table.
    Timer* t = find(hwnd, id);
    if (!t) return;
    // The next due time counts from the firing time, so missed ticks are not caught up: with
    // interval 100 and due 100, firing at 350 gives a next due of 450. Because it is set before
    // the callback runs, a SetTimer or KillTimer inside the callback takes precedence.
    t->due = now + t->interval;
    // The procedure is copied out because the callback may change the vector and leave t dangling.
    TIMERPROC proc = t->proc;
    if (proc)
        proc(hwnd, WM_TIMER, id, static_cast<std::uint32_t>(now));
    else if (!IsWindow(hwnd))
        KillTimer(hwnd, id);  // its window is gone
    else
        SendMessage(hwnd, WM_TIMER, id, 0);
}

}  // namespace

std::uintptr_t SetTimer(HWND hwnd, std::uintptr_t id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) return 0;
    if (!hwnd && !proc) return 0;
    // Only a window-less timer is given a fresh id; a window's id, 0 included, is used as the key
    // exactly as passed.
    if (!hwnd && id == 0) id = state().nextId++;
    std::uint64_t interval = elapseMs ? elapseMs : 1;
    std::uint64_t now = TimerNow();
    // Restarting an existing timer keeps its place in the table and replaces its interval, due
    // time and procedure.
    if (Timer* t = find(hwnd, id)) {
        t->interval = interval;
        t->due = now + interval;
        t->proc = proc;
    } else {
        state().timers.push_back(Timer{hwnd, id, interval, now + interval, proc});
    }
    return id;
}

bool KillTimer(HWND hwnd, std::uintptr_t id) {
    auto& ts = state().timers;
    for (auto it = ts.begin(); it != ts.end(); ++it) {
        if (it->hwnd == hwnd && it->id == id) {
            ts.erase(it);
            return true;
        }
    }
    return false;
}

bool TimerActive(HWND hwnd, std::uintptr_t id) { return find(hwnd, id) != nullptr; }

TimerClock* SetTimerClock(TimerClock* clock) {
    TimerClock* old = state().clock;
    state().clock = clock ? clock : &state().steady;
    return old;
}

std::uint64_t TimerNow() { return state().clock->NowMs(); }

int FireDueTimers() {
    std::uint64_t now = TimerNow();
    // Keys are collected before anything fires, so timers added or rescheduled by callbacks wait
    // for a later call, and each timer fires at most once even when several intervals have passed.
    // The returned count is of collected keys, including any killed by an earlier callback before
    // their turn.
    std::vector<std::pair<HWND, std::uintptr_t>> due;
    for (const Timer& t : state().timers)
        if (t.due <= now) due.emplace_back(t.hwnd, t.id);
    for (auto& [hwnd, id] : due) fire(hwnd, id, now);
    return static_cast<int>(due.size());
}

std::int64_t NextTimerDueIn() {
    std::uint64_t now = TimerNow();
    std::int64_t best = -1;
    for (const Timer& t : state().timers) {
        // An overdue timer counts as 0. The subtraction happens only when due is later than now,
        // so it cannot wrap.
        std::int64_t in = t.due <= now ? 0 : static_cast<std::int64_t>(t.due - now);
        if (best < 0 || in < best) best = in;
    }
    return best;
}

void ManualClock::Advance(std::uint64_t ms) {
    const std::uint64_t target = now_ + ms;
    HWND hwnd = nullptr;
    std::uintptr_t id = 0;
    std::uint64_t due = 0;
    // Time moves to each timer's due time in turn, and that timer fires then. A 100 ms timer set
    // at 0 and advanced by 350 fires at 100, 200 and 300, and its next due time is 400, beyond the
    // target.
    while (earliest(target, &hwnd, &id, &due)) {
        // A timer already overdue fires at the current time; now_ never moves backwards.
        if (due > now_) now_ = due;
        fire(hwnd, id, now_);
    }
    now_ = target;
}
