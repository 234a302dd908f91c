// A status window that calls the test back on the first warning (message
// 105) a pass sends it: a hook at a known point of a run, between the file
// a pass has just read or written and its next step.
#pragma once

#include <functional>

#include "window.h"

struct OnWarning {
    static std::function<void()>& job() {
        static std::function<void()> pending;
        return pending;
    }
    static LRESULT proc(HWND, UINT message, WPARAM, LPARAM) {
        if (message == 105 && job()) {
            const std::function<void()> run = std::move(job());
            job() = nullptr;
            run();
        }
        return 0;
    }
    // The window, its class registered; the caller destroys it.
    static HWND create() {
        RegisterClass("ONWARNING", proc);
        return CreateWindow("ONWARNING", "");
    }
};
