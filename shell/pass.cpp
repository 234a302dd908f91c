// The entry frame shared by every pass: wait cursor, per-call reset, the
// fatal escape, the pass's argument table and the option-letter scan.
#include "pass.h"

#include <cctype>
#include <new>
#include <string>

#include "cursor.h"
#include "errors.h"
#include "files.h"
#include "listing.h"
#include "output.h"

namespace {

struct ArgState {
    char* table[passArgSlots] = {};
};
ArgState args;

void shellReset() {
    wpClearLine();
    errReset();
    fileReset();
    lstReset();
    args = ArgState{};
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int LibMain(int, int, int, int) { return 1; }

int passEntry(HWND listWnd, HWND statusWnd, int argc, char** argv, bool checkArgc, void (*after)()) {
    HCURSOR caller = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    wpSetWindow(listWnd);
    errSetStatusWindow(statusWnd);
    int result = 1;
    try {
        try {
            shellReset();
            passReset();
            if (checkArgc && argc < 3) errFatal(-1, nullptr);
            result = passMain(argc, argv);
            if (after) after();
            // A listing the pass left open is published as it stands.
            lstCloseListing();
        } catch (const std::bad_alloc&) {
            errOutOfMemory("memory");
        }
    } catch (const PassFatal&) {
        result = 1;
    } catch (...) {
        // Nothing may cross the exported entry; close what the pass left open.
        lstCloseListing();
        lstDropJobCopy();
        fileCloseAll();
        result = 1;
    }
    SetCursor(caller);
    return result;
}

void passCopyArgs(char** argv) {
    args = ArgState{};
    if (!argv) return;
    // At most the table's size: a longer vector is cut, its last slot null.
    for (int i = 0; i < passArgSlots - 1; ++i) {
        args.table[i] = argv[i];
        if (!argv[i]) return;
    }
}

char* passArg(int slot) { return slot >= 0 && slot < passArgSlots ? args.table[slot] : nullptr; }

void passSetArg(int slot, char* text) {
    if (slot >= 0 && slot < passArgSlots - 1) args.table[slot] = text;
}

void passDumpArgs() {
    wpMsgFprintf(stdout, "Input Args for %s\n", thePass.argsTitle);
    for (int i = 0; i < passArgSlots && args.table[i]; ++i) wpMsgFprintf(stdout, "arg[%d]  %s\n", i, args.table[i]);
}

void passScanOptions(const char* letters, int (*handle)(char letter, const char* rest), bool noteSkipped) {
    if (!letters) return;
    std::string skipped;
    const char* p = letters;
    while (*p) {
        char letter = *p++;
        if (letter >= 'A' && letter <= 'Z') skipped += letter;
        int used = handle(letter, p);
        for (int i = 0; i < used && *p; ++i) ++p;
    }
    // A user who typed LJA for lja would otherwise get nothing and no word.
    if (noteSkipped && !skipped.empty())
        wpMsgPrintf("Please note: option letters are lower-case; skipped:  %s\n", skipped.c_str());
}

char* strUpper(char* text) {
    char* p = text;
    for (; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return p;
}
