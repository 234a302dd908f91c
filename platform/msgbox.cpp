// Dialog backends: the terminal one for a person, the scripted one for tests.
#include "msgbox.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>

namespace {

// One line from standard input, typed with echo even while a form's view
// has the terminal in single-key mode.
bool readLine(std::string* line) {
    // Flushes so a prompt printed with printf shows before the blocking read.
    std::fflush(stdout);
    struct termios saved;
    // Terminal settings are changed only when standard input is a terminal whose settings can be
    // read.
    bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        struct termios cooked = saved;
        // Canonical mode and echo let the person see and edit the line; the saved settings are
        // restored afterwards.
        cooked.c_lflag |= ICANON | ECHO;
        tcsetattr(STDIN_FILENO, TCSANOW, &cooked);
    }
    line->clear();
    bool got = false;
    for (;;) {
        char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        // End of input or an error ends the line. got stays false when no byte came, which callers
        // take as cancel.
        if (n <= 0) break;
        got = true;
        if (c == '\n') break;
        *line += c;
    }
    if (tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    if (!line->empty() && line->back() == '\r') line->pop_back();
    // True once any byte was read, so a bare Enter returns true with an empty line.
    return got;
}

class TerminalDialogs : public DialogBackend {
public:
    int MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) override {
        UINT buttons = type & 0x0F;
        std::printf("\n[%s] %s\n", caption.c_str(), text.c_str());
        // OK only waits for Enter, and still answers IDOK when input has ended.
        if (buttons == MB_OK) {
            std::printf("(press Enter) ");
            std::string line;
            readLine(&line);
            return IDOK;
        }
        // Any button code other than OK, OK/Cancel and Yes/No/Cancel gets the Yes/No prompt.
        const char* prompt = buttons == MB_OKCANCEL ? "[O]K / [C]ancel? "
                             : buttons == MB_YESNOCANCEL ? "[Y]es / [N]o / [C]ancel? " : "[Y]es / [N]o? ";
        for (;;) {
            std::printf("%s", prompt);
            std::string line;
            // At end of input, Yes/No answers IDNO and everything else answers IDCANCEL, matching
            // the scripted backend with no answers left.
            if (!readLine(&line)) return buttons == MB_YESNO ? IDNO : IDCANCEL;
            // Only the first letter counts, in any case. An empty or unmatched answer asks again.
            char c = line.empty() ? 0 : static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
            if (buttons == MB_OKCANCEL) {
                if (c == 'O') return IDOK;
                if (c == 'C') return IDCANCEL;
            } else {
                if (c == 'Y') return IDYES;
                if (c == 'N') return IDNO;
                if (c == 'C' && buttons == MB_YESNOCANCEL) return IDCANCEL;
            }
        }
    }

    void Beep(UINT) override {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }

    bool BrowseForFolder(const FolderRequest& request, std::string* folder) override {
        std::printf("\n%s\n", request.title.c_str());
        if (!request.status.empty()) std::printf("%s\n", request.status.c_str());
        for (;;) {
            std::printf("Folder [%s] (empty line: cancel): ", request.start.c_str());
            std::string line;
            if (!readLine(&line) || line.empty()) return false;
            struct stat st;
            // With BIF_RETURNONLYFSDIRS the text must name an existing directory. Without it, any
            // text is accepted unchecked.
            if ((request.flags & BIF_RETURNONLYFSDIRS) && (stat(line.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
                std::printf("Not a folder: %s\n", line.c_str());
                continue;
            }
            *folder = line;
            return true;
        }
    }

    bool InputQuery(const std::string& caption, const std::string& prompt, std::string* value) override {
        // The current value is shown in brackets. An empty line keeps it and returns false.
        std::printf("\n[%s] %s [%s] (empty line: keep): ", caption.c_str(), prompt.c_str(), value->c_str());
        std::string line;
        if (!readLine(&line) || line.empty()) return false;
        *value = line;
        return true;
    }
};

TerminalDialogs terminalDialogs;
DialogBackend* current = &terminalDialogs;

}  // namespace

DialogBackend* SetDialogBackend(DialogBackend* backend) {
    DialogBackend* old = current;
    // Null restores the terminal backend, so current is never null.
    current = backend ? backend : &terminalDialogs;
    return old;
}

DialogBackend* GetDialogBackend() { return current; }

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    // Null text or caption is passed on as an empty string.
    return current->MessageBox(owner, text ? text : "", caption ? caption : "", type);
}

bool MessageBeep(UINT type) {
    current->Beep(type);
    return true;
}

bool BrowseForFolder(const FolderRequest& request, std::string* folder) {
    // A null folder gives false without asking the backend.
    return folder && current->BrowseForFolder(request, folder);
}

int ScriptedDialogs::MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    questions.push_back(Question{text, caption, type});
    // Each question is recorded before it is answered, even when no answers are left.
    if (answers.empty()) return (type & 0x0F) == MB_YESNO ? IDNO : IDCANCEL;
    int a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedDialogs::Beep(UINT type) { beeps.push_back(type); }

bool ScriptedDialogs::BrowseForFolder(const FolderRequest& request, std::string* folder) {
    pickers.push_back(request);
    if (folders.empty()) return false;
    std::string f = folders.front();
    folders.pop_front();
    // An empty entry is used up and cancels the picker.
    if (f.empty()) return false;
    *folder = f;
    return true;
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string* value) {
    return value && current->InputQuery(caption, prompt, value);
}

bool ScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string* value) {
    // Recorded as an OK/Cancel question, with the prompt as its text.
    prompts.push_back(Question{prompt, caption, MB_OKCANCEL});
    if (inputs.empty()) return false;
    *value = inputs.front();
    inputs.pop_front();
    return true;
}
