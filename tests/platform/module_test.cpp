// Module names map to lower-case .so files; loads are counted per file.
#include <gtest/gtest.h>

#include <filesystem>

#include "module.h"

namespace fs = std::filesystem;

// Only the last path component is lower-cased and directories keep their case. ".DLL" becomes
// ".so", a name without an extension gains ".so", and an existing ".so" stays as it is.
TEST(Module, NameMapping) {
    EXPECT_EQ(ModuleFileName("VORNA3.DLL"), "vorna3.so");
    EXPECT_EQ(ModuleFileName("tools/KESTK.DLL"), "tools/kestk.so");
    EXPECT_EQ(ModuleFileName("/T/Dir/Dask"), "/T/Dir/dask.so");
    EXPECT_EQ(ModuleFileName("brimstow.so"), "brimstow.so");
}

// The same file loaded under its upper-case DLL name and its lower-case .so name yields one handle
// whose load count is 2.
TEST(Module, LoadCountsAndRelease) {
    fs::path dir = fs::temp_directory_path() / ("vorn-mod-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy_file(TESTPASS_PATH, dir / "vornx3.so", fs::copy_options::overwrite_existing);
    std::string upper = (dir / "VORNX3.DLL").string();
    EXPECT_EQ(GetModuleHandle("VORNX3.DLL"), nullptr);
    HMODULE a = LoadLibrary(upper.c_str());
    ASSERT_NE(a, nullptr);
    HMODULE b = LoadLibrary((dir / "vornx3.so").c_str());
    EXPECT_EQ(a, b);
    EXPECT_NE(GetProcAddress(a, "VorntProc"), nullptr);
    EXPECT_EQ(GetProcAddress(a, "Missing"), nullptr);
    EXPECT_EQ(GetModuleHandle("VORNX3.DLL"), a);
    int unloads = 0;
    // Each FreeLibrary drops one load, and the handle stays findable until the count reaches zero,
    // hence the two unloads.
    while (HMODULE h = GetModuleHandle("VORNX3.DLL")) {
        FreeLibrary(h);
        ++unloads;
    }
    EXPECT_EQ(unloads, 2);
    EXPECT_EQ(LoadLibrary("vornx3.dll"), nullptr) << "a bare name is only looked for in the current directory";
    fs::remove_all(dir);
}
