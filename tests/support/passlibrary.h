// A pass library loaded as a driver loads it and called through its entry
// with a list box and a recording status window, inside a temporary
// directory that is the current directory for the length of the test.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "window.h"

class PassLibraryTest : public ::testing::Test {
protected:
    using Entry = int (*)(HWND, HWND, int, char**);

    // Loads the library and binds its entry; a failure ends the test.
    void load(const char* path, const char* entryName, const std::string& dirPrefix) {
        namespace fs = std::filesystem;
        lib = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(lib, nullptr) << dlerror();
        entry = reinterpret_cast<Entry>(dlsym(lib, entryName));
        ASSERT_NE(entry, nullptr);
        list = CreateListBox();
        status = CreateRecorder();
        // A parameterised test's name holds a '/': made one directory, not
        // two, so that the removal at the end takes all of it.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / (dirPrefix + "-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        cwd = fs::current_path();
        fs::current_path(dir);
    }

    // Calls an entry as a driver does: the slots as argv (null after the
    // last), argc their count unless given, with the test's list box and
    // status window.
    int callEntry(Entry e, std::vector<std::string> slots, int argc = -1) {
        std::vector<char*> argv;
        for (auto& s : slots) argv.push_back(s.data());
        argv.push_back(nullptr);
        return e(list, status, argc < 0 ? static_cast<int>(slots.size()) : argc, argv.data());
    }
    // The same on an emptied list box and status record.
    int callFresh(Entry e, std::vector<std::string> slots, int argc = -1) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        ClearRecordedMessages(status);
        return callEntry(e, std::move(slots), argc);
    }
    std::vector<std::string> messages() const { return ListBoxLines(list); }
    // The notifications a status window received, in order.
    static std::vector<UINT> notifications(HWND window) {
        std::vector<UINT> out;
        for (const MSG& m : RecordedMessages(window)) out.push_back(m.message);
        return out;
    }
    std::vector<UINT> notifications() const { return notifications(status); }

    void TearDown() override {
        namespace fs = std::filesystem;
        if (!cwd.empty()) fs::current_path(cwd);
        DestroyWindow(list);
        DestroyWindow(status);
        if (!dir.empty()) fs::remove_all(dir);
        if (lib) dlclose(lib);
    }

    void* lib = nullptr;
    Entry entry = nullptr;
    HWND list = nullptr, status = nullptr;
    std::filesystem::path dir, cwd;
};
