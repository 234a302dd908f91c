// Windows, window classes and messages: the small part of a windowing system
// that the tools rely on. Handles are numbers looked up in a table, so a
// message to a null or destroyed window does nothing and answers 0.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HWND__;
using HWND = HWND__*;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// Messages the system itself uses.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// A window class: a name and the procedure that answers its windows.
bool RegisterClass(const char* className, WNDPROC proc);

// Creates a window of a registered class. The procedure receives WM_CREATE.
HWND CreateWindow(const char* className, const char* title, HWND parent = nullptr);
bool DestroyWindow(HWND hwnd);
bool IsWindow(HWND hwnd);

// Synchronous: runs the window procedure now. 0 for a null or dead window.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Queued: the message pump delivers it later. False for a dead window.
bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Takes the next queued message without waiting; false when none is queued.
bool PeekMessage(MSG* msg);
// Looks for the first queued message in first..last (both 0: any) for hwnd
// (null: any window); with PM_REMOVE it is taken from the queue.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
bool PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Sends the window WM_PAINT now.
bool UpdateWindow(HWND hwnd);
LRESULT DispatchMessage(const MSG* msg);
// Delivers queued messages until the queue is empty or WM_QUIT is taken.
// Returns false once WM_QUIT has been taken.
bool PumpMessages();
// Exit code of the last WM_QUIT, and whether one was posted.
bool QuitPosted(int* exitCode = nullptr);
void ClearQuit();

// Finds a window by class (and title, when given); null when none.
HWND FindWindow(const char* className, const char* title);
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// The window's title text and an opaque value its owner keeps on it.
bool SetWindowText(HWND hwnd, const char* text);
std::string GetWindowText(HWND hwnd);
void SetWindowUserData(HWND hwnd, void* data);
void* GetWindowUserData(HWND hwnd);
std::string GetClassName(HWND hwnd);

// System metrics the dialogs size themselves by.
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CYDLGFRAME = 8;
int GetSystemMetrics(int index);

// The list box class "LISTBOX".
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr LRESULT LB_ERR = -1;

HWND CreateListBox(HWND parent = nullptr);
// The lines of a list box, for its owner and for tests.
std::vector<std::string> ListBoxLines(HWND listBox);
int ListBoxSelection(HWND listBox);
// Called with each line as it is added (a form that shows it, a stream).
void ListBoxSetObserver(HWND listBox, std::function<void(const std::string&)> observer);

// A window of class "RECORDER" that keeps every message it receives and
// answers 0; tests use it as a status window or a host window.
HWND CreateRecorder(const char* className = "RECORDER", const char* title = "");
std::vector<MSG> RecordedMessages(HWND recorder);
void ClearRecordedMessages(HWND recorder);
