// Message boxes, the warning beep and the folder picker. One backend answers
// them all: the terminal backend (the default) asks a person on the standard
// streams; tests install a scripted backend that hands out prepared answers
// and notes every question it was asked.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "window.h"

// MessageBox buttons and icons (the low nibble picks the buttons).
constexpr UINT MB_OK = 0x00;
constexpr UINT MB_OKCANCEL = 0x01;
constexpr UINT MB_YESNOCANCEL = 0x03;
constexpr UINT MB_YESNO = 0x04;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Folder picker flags.
constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x0002;
constexpr UINT BIF_STATUSTEXT = 0x0004;
constexpr UINT BIF_RETURNFSANCESTORS = 0x0008;
constexpr UINT BIF_BROWSEFORCOMPUTER = 0x1000;
constexpr UINT BIF_BROWSEFORPRINTER = 0x2000;

struct FolderRequest {
    HWND owner = nullptr;
    std::string title;
    std::string status;
    std::string start;  // folder selected when the picker opens
    UINT flags = 0;
};

class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    virtual void Beep(UINT type) = 0;
    // True with *folder set when a folder was chosen; false for cancel.
    virtual bool BrowseForFolder(const FolderRequest& request, std::string* folder) = 0;
    // A line of text, *value its start; false for cancel.
    virtual bool InputQuery(const std::string& caption, const std::string& prompt, std::string* value) = 0;
};

// The backend in use (never null); null puts the terminal backend back.
DialogBackend* SetDialogBackend(DialogBackend* backend);
DialogBackend* GetDialogBackend();

int MessageBox(HWND owner, const char* text, const char* caption, UINT type);
bool MessageBeep(UINT type);
bool BrowseForFolder(const FolderRequest& request, std::string* folder);
bool InputQuery(const std::string& caption, const std::string& prompt, std::string* value);

// Prepared answers, taken in order; with none left a message box answers
// IDCANCEL (IDNO for Yes/No), and the picker and the input query cancel.
class ScriptedDialogs : public DialogBackend {
public:
    struct Question {
        std::string text, caption;
        UINT type;
    };
    std::deque<int> answers;
    std::deque<std::string> folders;  // an empty entry cancels the picker
    std::deque<std::string> inputs;
    std::vector<Question> questions;
    std::vector<FolderRequest> pickers;
    std::vector<Question> prompts;  // input queries
    std::vector<UINT> beeps;

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    void Beep(UINT type) override;
    bool BrowseForFolder(const FolderRequest& request, std::string* folder) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string* value) override;
};

// Puts a scripted backend in place for its lifetime.
class ScopedDialogs : public ScriptedDialogs {
public:
    ScopedDialogs() : previous_(SetDialogBackend(this)) {}
    ~ScopedDialogs() override { SetDialogBackend(previous_); }
    ScopedDialogs(const ScopedDialogs&) = delete;
    ScopedDialogs& operator=(const ScopedDialogs&) = delete;

private:
    DialogBackend* previous_;
};
