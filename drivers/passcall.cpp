// Calling a pass library from a driver.
#include "passcall.h"

#include <unistd.h>

#include "module.h"

// Selects the index LB_ADDSTRING returned, so the line just added is always the one marked,
// wherever the box placed it.
void drvPrint(HWND listWnd, const std::string& line) {
    LRESULT at = SendMessage(listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    SendMessage(listWnd, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
}

int drvRunPass(HWND listWnd, HWND statusWnd, const std::string& library, const char* entry,
               std::vector<std::string>& args) {
    using PassEntry = int (*)(HWND, HWND, int, char**);
    // The mapped file name is taken before loading so that every report names the file, and access
    // then tells a library that is present but unloadable from one that is absent.
    const std::string file = ModuleFileName(library);
    HMODULE module = LoadLibrary(library.c_str());
    if (!module) {
        drvPrint(listWnd, access(file.c_str(), F_OK) == 0 ? "Cannot load the pass library " + file
                                                           : "The pass library " + file + " is not there");
        return 1;
    }
    auto proc = reinterpret_cast<PassEntry>(GetProcAddress(module, entry));
    int result = 1;
    if (!proc) {
        drvPrint(listWnd, "The pass library " + file + " has no entry " + entry);
    } else {
        // One vector for every pass of a job: a pass may change a text in
        // place (pass A its job id) for the passes after it.
        std::vector<char*> argv;
        // The pointers point into args' own buffers, so a pass's edits persist into args.
        for (std::string& text : args) argv.push_back(text.data());
        argv.push_back(nullptr);
        result = proc(listWnd, statusWnd, static_cast<int>(args.size()), argv.data());
    }
    FreeLibrary(module);
    return result;
}

bool drvReadTexts(int count, char** vector, int extra, DriverTexts* texts) {
    if (!vector || (count != 4 && count != 5)) return false;
    // Entry 0, then count + 1 texts, then the extras: count 5 with extra 1 checks indexes 0 to 7,
    // where vector[7] is the driver's P2.
    const int entries = count + 2 + extra;
    for (int i = 0; i < entries; ++i)
        if (!vector[i]) return false;
    int at = 1;
    texts->libPath = vector[at++];
    texts->options = vector[at++];
    // With count 4 no device entry exists, so sourcePath is read from index 3 instead of 4.
    texts->device = count == 5 ? vector[at++] : "&";
    texts->sourcePath = vector[at++];
    texts->serialText = vector[at++];
    texts->modeFlag = vector[at++];
    return true;
}
