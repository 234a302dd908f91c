// Window table, classes, the message queue and the two built-in classes
// (list box and recorder). Single-threaded, like the callers.
#include "window.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>

namespace {

// The window procedure is copied from the class when the window is created, so re-registering a
// class later affects only windows created after that.
struct Window {
    std::string className;
    std::string text;
    HWND parent = nullptr;
    WNDPROC proc = nullptr;
    void* userData = nullptr;
};

// State of one LISTBOX window, found in listBoxes by handle.
struct ListBoxData {
    std::vector<std::string> lines;
    // -1 means no line is selected.
    int selection = -1;
    std::function<void(const std::string&)> observer;
};

struct WindowSystem {
    std::map<std::uintptr_t, Window> windows;
    std::map<std::string, WNDPROC> classes;
    std::deque<MSG> queue;
    std::map<std::uintptr_t, ListBoxData> listBoxes;
    std::map<std::uintptr_t, std::vector<MSG>> recorders;
    // Handles rise by 4 for each window and are never reused, so a destroyed handle stays absent
    // from the table. A null handle is never in it either.
    std::uintptr_t nextHandle = 0x100;
    HWND focus = nullptr;
    bool quit = false;
    int quitCode = 0;
};

WindowSystem& ws() {
    static WindowSystem* sys = new WindowSystem;  // lives for the process
    return *sys;
}

std::uintptr_t key(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

// The pointer stays valid while other windows are added, because std::map does not move its
// elements; erasing this window invalidates it.
Window* find(HWND h) {
    auto it = ws().windows.find(key(h));
    return it == ws().windows.end() ? nullptr : &it->second;
}

LRESULT listBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        ws().listBoxes.erase(key(hwnd));
        return 0;
    }
    // operator[] creates the data on first use, so even WM_CREATE gives a new list box an empty
    // entry.
    ListBoxData& lb = ws().listBoxes[key(hwnd)];
    switch (msg) {
    case LB_ADDSTRING: {
        const char* s = reinterpret_cast<const char*>(lParam);
        lb.lines.emplace_back(s ? s : "");
        // The observer sees the line as stored, after it is appended.
        if (lb.observer) lb.observer(lb.lines.back());
        // The index of the new line, so the third line added returns 2.
        return static_cast<LRESULT>(lb.lines.size() - 1);
    }
    case LB_RESETCONTENT:
        lb.lines.clear();
        lb.selection = -1;
        return 0;
    case LB_SETCURSEL: {
        auto i = static_cast<std::intptr_t>(wParam);
        // wParam is read as signed, so (WPARAM)-1 becomes -1 and is rejected. Any rejected index
        // also clears the current selection.
        if (i < 0 || i >= static_cast<std::intptr_t>(lb.lines.size())) {
            lb.selection = -1;
            return LB_ERR;
        }
        lb.selection = static_cast<int>(i);
        return lb.selection;
    }
    case LB_GETCURSEL:
        return lb.selection < 0 ? LB_ERR : lb.selection;
    case LB_GETCOUNT:
        return static_cast<LRESULT>(lb.lines.size());
    case LB_GETTEXTLEN:
    case LB_GETTEXT: {
        // wParam is unsigned, so one comparison rejects every index past the last line.
        if (wParam >= lb.lines.size()) return LB_ERR;
        const std::string& s = lb.lines[wParam];
        // The text and its terminator are copied, so the caller's buffer must hold LB_GETTEXTLEN
        // plus one bytes.
        if (msg == LB_GETTEXT && lParam) std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
        return static_cast<LRESULT>(s.size());
    }
    default:
        return 0;
    }
}

LRESULT recorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        ws().recorders.erase(key(hwnd));
        return 0;
    }
    // Every message except WM_CREATE is stored, so a new recorder starts with nothing recorded.
    // WM_DESTROY erases the list, so a destroyed recorder reports none.
    if (msg != WM_CREATE) ws().recorders[key(hwnd)].push_back(MSG{hwnd, msg, wParam, lParam});
    return 0;
}

// Its constructor registers the two built-in classes during static initialization. ws() builds the
// system on first call, so the class map exists whenever this runs.
struct BuiltInClasses {
    BuiltInClasses() {
        RegisterClass("LISTBOX", listBoxProc);
        RegisterClass("RECORDER", recorderProc);
    }
} builtInClasses;

}  // namespace

bool RegisterClass(const char* className, WNDPROC proc) {
    if (!className || !proc) return false;
    ws().classes[className] = proc;
    return true;
}

HWND CreateWindow(const char* className, const char* title, HWND parent) {
    if (!className) return nullptr;
    auto cls = ws().classes.find(className);
    if (cls == ws().classes.end()) return nullptr;
    HWND h = reinterpret_cast<HWND>(ws().nextHandle);
    ws().nextHandle += 4;
    // The entry is in the table before WM_CREATE is sent, so the procedure can already use the
    // handle. The value WM_CREATE returns is ignored.
    ws().windows[key(h)] = Window{className, title ? title : "", parent, cls->second, nullptr};
    SendMessage(h, WM_CREATE, 0, 0);
    return h;
}

bool DestroyWindow(HWND hwnd) {
    if (!find(hwnd)) return false;
    // WM_DESTROY is sent while the window is still in the table, so its procedure can read the
    // window's data one last time.
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    ws().windows.erase(key(hwnd));
    if (ws().focus == hwnd) ws().focus = nullptr;
    auto& q = ws().queue;
    // Messages still queued for the handle are dropped, so they are never dispatched to a dead
    // window.
    q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }), q.end());
    return true;
}

bool IsWindow(HWND hwnd) { return find(hwnd) != nullptr; }

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = find(hwnd);
    if (!w || !w->proc) return 0;
    WNDPROC proc = w->proc;  // the table may change while the procedure runs
    return proc(hwnd, msg, wParam, lParam);
}

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!find(hwnd)) return false;
    ws().queue.push_back(MSG{hwnd, msg, wParam, lParam});
    return true;
}

void PostQuitMessage(int exitCode) {
    // Queued behind any earlier messages, with a null window and the exit code in wParam.
    ws().queue.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

// The queue is first in, first out. Taking WM_QUIT sets the quit flag and code, which stay set
// until ClearQuit.
bool PeekMessage(MSG* msg) {
    if (ws().queue.empty()) return false;
    *msg = ws().queue.front();
    ws().queue.pop_front();
    if (msg->message == WM_QUIT) {
        ws().quit = true;
        ws().quitCode = static_cast<int>(msg->wParam);
    }
    return true;
}

bool PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    auto& q = ws().queue;
    for (auto it = q.begin(); it != q.end(); ++it) {
        // A null hwnd matches every message. A non-null hwnd never matches WM_QUIT, whose window
        // is null.
        if (hwnd && it->hwnd != hwnd) continue;
        // The range is inclusive: first WM_USER with last WM_USER + 10 picks the first message
        // numbered in that range.
        if ((first || last) && (it->message < first || it->message > last)) continue;
        *msg = *it;
        if (remove & PM_REMOVE) {
            q.erase(it);
            // The quit flag is set only when WM_QUIT is actually removed; peeking with PM_NOREMOVE
            // leaves it unset.
            if (msg->message == WM_QUIT) {
                ws().quit = true;
                ws().quitCode = static_cast<int>(msg->wParam);
            }
        }
        return true;
    }
    return false;
}

bool UpdateWindow(HWND hwnd) {
    if (!find(hwnd)) return false;
    SendMessage(hwnd, WM_PAINT, 0, 0);
    return true;
}

LRESULT DispatchMessage(const MSG* msg) {
    // WM_QUIT is never delivered to a procedure.
    if (!msg || msg->message == WM_QUIT) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

bool PumpMessages() {
    MSG m;
    while (PeekMessage(&m)) {
        // Messages queued after WM_QUIT stay in the queue for a later pump.
        if (m.message == WM_QUIT) return false;
        DispatchMessage(&m);
    }
    return true;
}

bool QuitPosted(int* exitCode) {
    // The code is written even when no quit is pending; it is then 0 after ClearQuit, or the value
    // from the last WM_QUIT before that.
    if (exitCode) *exitCode = ws().quitCode;
    return ws().quit;
}

void ClearQuit() {
    ws().quit = false;
    ws().quitCode = 0;
}

HWND FindWindow(const char* className, const char* title) {
    // The map is ordered by handle, and handles increase, so the first match is the oldest
    // surviving window.
    for (auto& [k, w] : ws().windows) {
        if (className && w.className != className) continue;
        if (title && w.text != title) continue;
        return reinterpret_cast<HWND>(k);
    }
    return nullptr;
}

HWND SetFocus(HWND hwnd) {
    // The previous focus is read before the check, but a null or dead target leaves focus
    // unchanged and returns null. Otherwise the window receives WM_SETFOCUS with the previous
    // focus in wParam.
    HWND old = ws().focus;
    if (!find(hwnd)) return nullptr;
    ws().focus = hwnd;
    SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return ws().focus; }

bool SetWindowText(HWND hwnd, const char* text) {
    Window* w = find(hwnd);
    if (!w) return false;
    w->text = text ? text : "";
    return true;
}

std::string GetWindowText(HWND hwnd) {
    Window* w = find(hwnd);
    return w ? w->text : std::string();
}

void SetWindowUserData(HWND hwnd, void* data) {
    if (Window* w = find(hwnd)) w->userData = data;
}

void* GetWindowUserData(HWND hwnd) {
    Window* w = find(hwnd);
    return w ? w->userData : nullptr;
}

std::string GetClassName(HWND hwnd) {
    Window* w = find(hwnd);
    return w ? w->className : std::string();
}

int GetSystemMetrics(int index) {
    // Two fixed values; every other index gives 0.
    switch (index) {
    case SM_CYCAPTION: return 19;
    case SM_CYDLGFRAME: return 3;
    default: return 0;
    }
}

HWND CreateListBox(HWND parent) { return CreateWindow("LISTBOX", "", parent); }

// A copy of the lines; it is empty for a handle that was never a list box or has been destroyed.
std::vector<std::string> ListBoxLines(HWND listBox) {
    auto it = ws().listBoxes.find(key(listBox));
    return it == ws().listBoxes.end() ? std::vector<std::string>{} : it->second.lines;
}

int ListBoxSelection(HWND listBox) {
    auto it = ws().listBoxes.find(key(listBox));
    return it == ws().listBoxes.end() ? -1 : it->second.selection;
}

void ListBoxSetObserver(HWND listBox, std::function<void(const std::string&)> observer) {
    // Only windows of class LISTBOX take an observer, and a new observer replaces the old one.
    if (GetClassName(listBox) == "LISTBOX") ws().listBoxes[key(listBox)].observer = std::move(observer);
}

HWND CreateRecorder(const char* className, const char* title) {
    // Any other class name is registered, or re-registered, with the recorder procedure, so a
    // recorder can stand under a class name that FindWindow searches for.
    if (std::string(className) != "RECORDER") RegisterClass(className, recorderProc);
    return CreateWindow(className, title);
}

std::vector<MSG> RecordedMessages(HWND recorder) {
    auto it = ws().recorders.find(key(recorder));
    return it == ws().recorders.end() ? std::vector<MSG>{} : it->second;
}

// The list is erased rather than emptied; the next message the recorder receives starts a new one.
void ClearRecordedMessages(HWND recorder) { ws().recorders.erase(key(recorder)); }
