// The stand-in simulate driver finds both simulator builds in the tool
// directory under the names it loads and reaches their entries.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "abswriter.h"
#include "module.h"
#include "testfiles.h"
#include "window.h"

namespace {

using KestkProc = int (*)(HWND, HWND, int, char**);

// Calls the driver's KestkProc once per build, each time first with no input file (fatal, result
// 1) and then with a minimal one (result 0), checking the list box messages after each call.
TEST(SimulateDriver, RunsTheRealBuilds) {
    namespace fs = std::filesystem;
    TempDir work;
    const fs::path cwd = fs::current_path();
    fs::current_path(TOOLS_DIR);  // where the relative device library name below is found
    HMODULE driver = LoadLibrary((std::string(TOOLS_DIR) + "/kestk.so").c_str());
    ASSERT_NE(driver, nullptr);
    auto proc = reinterpret_cast<KestkProc>(GetProcAddress(driver, "KestkProc"));
    ASSERT_NE(proc, nullptr);
    HWND list = CreateListBox();
    const std::string source = work.file("design.pld");
    struct Case {
        const char* build;
        std::vector<std::string> texts;
    } cases[] = {{"kesta", {"kesta", "vorn.dl", "", source, "SERIAL", "0"}},
                 {"pirla", {"pirla", "vorn.dl", "", "p16l8", source, "SERIAL", "0"}}};
    for (Case& c : cases) {
        std::vector<char*> v;
        // The pointers alias the strings in c.texts, so those strings must outlive the calls; the
        // trailing null ends the array.
        for (auto& t : c.texts) v.push_back(t.data());
        v.push_back(nullptr);
        // kesta passes 4 and pirla 5.
        const int count = static_cast<int>(c.texts.size()) - 2;
        absWriteFile(work.file("design.abs"), "header part=p16l8\npseudo\nsymbol a pin=2 type=2 lin=2\nend\n");
        // Removes the input the previous build's second call wrote, so the first call again finds
        // none.
        fs::remove(work.file("design.si"));
        // Cleared before each call so ListBoxLines holds only that call's messages.
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(proc(list, list, count, v.data()), 1) << c.build;
        EXPECT_EQ(ListBoxLines(list), std::vector<std::string>{"[0001sa] could not open:  " + work.file("design.si")})
            << c.build;
        writeFile(work.file("design.si"), "order: a;\nvectors:\n0\n");
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(proc(list, list, count, v.data()), 0) << c.build;
        // The input has no header items, so this note is the only message.
        EXPECT_EQ(ListBoxLines(list), std::vector<std::string>{"[0026sa] Please note: missing header item(s) "})
            << c.build;
    }
    DestroyWindow(list);
    FreeLibrary(driver);
    // Restores the directory changed above, so later tests resolve relative paths as before.
    fs::current_path(cwd);
}

}  // namespace
