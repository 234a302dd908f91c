// The plug-in library loaded by the fake host beside the router stand-in:
// registration, dispatch results, the command "SetBrimstow" and its enabling.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "fakehost.h"
#include "msgbox.h"

namespace {

const std::string toolDir = VORN_TOOLS_DIR;
const std::string pluginPath = toolDir + "/brimstow.so";

class BrimstowTest : public ::testing::Test {
protected:
    // Stdout is captured around the load because the plug-in prints one line per module there. Its
    // module id is only known after registration.
    void SetUp() override {
        host = std::make_unique<FakeHost>(toolDir);
        ASSERT_TRUE(host->HasRouter());
        ::testing::internal::CaptureStdout();
        ASSERT_TRUE(host->LoadPlugin(pluginPath));
        moduleLines = ::testing::internal::GetCapturedStdout();
        id = host->ModuleId("Brimstow");
    }
    void TearDown() override { host.reset(); }
    // Every message goes to the plug-in's module id, and the six numbers default to zero.
    SendResult send(std::int32_t msg, const std::string& text = "", std::array<std::int32_t, 6> n = {}) {
        return host->Send(id, msg, text, n);
    }
    std::unique_ptr<FakeHost> host;
    std::string moduleLines;
    std::int32_t id = 0;
};

// The id 2 matches Handle:2 in the plug-in's module line. After unloading, ModuleId answers 0 for
// a name that is no longer registered.
TEST_F(BrimstowTest, RegistersAndPrintsItsModuleLine) {
    EXPECT_EQ(id, 2);
    EXPECT_EQ(moduleLines, "Module 0 Handle:1 Name:Client\nModule 1 Handle:2 Name:Brimstow\n");
    host->UnloadPlugin();
    EXPECT_EQ(host->ModuleId("Brimstow"), 0);
}

// The plug-in answers 0 to a status-bar request, and 6 to ActivateWindow and to an unknown
// command. A record delivered through a freed handle, or through a 200-byte block smaller than
// recordSize, gives 3.
TEST_F(BrimstowTest, DispatchAnswers) {
    EXPECT_EQ(send(RouterMsg_StatusBarSetState_Default).result, 0);
    EXPECT_EQ(send(RouterMsg_ActivateWindow).result, 6);
    EXPECT_EQ(send(RouterMsg_ExecuteCommand, "NoSuchCommand").result, 6);
    EXPECT_EQ(send(RouterMsg_OpenOrCreateDocument, "Demo.pcb", {0x50}).numbers[0], 0);  // no document forms
    HGLOBAL freed = GlobalAlloc(GHND, rtmsg::recordSize);
    GlobalFree(freed);
    EXPECT_EQ(host->Deliver(id, freed), 3);
    HGLOBAL tiny = GlobalAlloc(GHND, 200);
    EXPECT_EQ(host->Deliver(id, tiny), 3);
    GlobalFree(tiny);
}

// Command names match regardless of case and of surrounding blanks or tabs.
TEST_F(BrimstowTest, SetBrimstowInAnyCaseWithBlanksRuns) {
    for (const char* name : {"SetBrimstow", " setbrimstow ", "\tSETBRIMSTOW"})
        EXPECT_EQ(host->ExecuteCommand("Brimstow", name).result, 0) << name;
}

// Here the plug-in accepts " setbrimstow " for EnableCommands. Mode 4 disables the named command,
// so executing it gives 6, one beep of type 0, and a SetStatusBox from the plug-in to the client
// naming box 3 with the upper-cased name. Mode 3 re-enables a known name and answers 6 for an
// unknown one. Mode 2 disables every command and mode 1 enables every command.
TEST_F(BrimstowTest, DisabledCommandBeepsAndSaysSoInStatusBoxThree) {
    ScopedDialogs dialogs;
    EXPECT_EQ(send(RouterMsg_EnableCommands, " setbrimstow ", {4}).result, 0);
    EXPECT_EQ(host->ExecuteCommand("Brimstow", " setbrimstow ").result, 6);
    EXPECT_EQ(dialogs.beeps, std::vector<UINT>{0});
    EXPECT_EQ(host->StatusBox(3), "SETBRIMSTOW can not be launched at this time.");
    auto set = host->Logged(RouterMsg_SetStatusBox);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].numbers[0], 3);
    EXPECT_EQ(set[0].destModule, host->ClientId());
    EXPECT_EQ(set[0].sourceModule, id);
    EXPECT_EQ(send(RouterMsg_EnableCommands, "NOSUCH", {3}).result, 6);
    EXPECT_EQ(send(RouterMsg_EnableCommands, "SETBRIMSTOW", {3}).result, 0);
    EXPECT_EQ(host->ExecuteCommand("Brimstow", "SetBrimstow").result, 0);
    EXPECT_EQ(send(RouterMsg_EnableCommands, "", {2}).result, 0);
    EXPECT_EQ(host->ExecuteCommand("Brimstow", "SetBrimstow").result, 6);
    EXPECT_EQ(send(RouterMsg_EnableCommands, "", {1}).result, 0);
    EXPECT_EQ(host->ExecuteCommand("Brimstow", "SetBrimstow").result, 0);
}

// The log is cleared after the shutdown, so only traffic caused by the disabled command is
// checked. That command still beeps but sends nothing.
TEST_F(BrimstowTest, AfterEmergencyShutdownNothingReachesTheRouter) {
    ScopedDialogs dialogs;
    send(RouterMsg_EnableCommands, "SETBRIMSTOW", {4});
    EXPECT_EQ(send(RouterMsg_EmergencyShutDown).result, 0);
    host->Log().clear();
    EXPECT_EQ(host->ExecuteCommand("Brimstow", "SetBrimstow").result, 6);
    EXPECT_EQ(dialogs.beeps.size(), 1u);
    EXPECT_TRUE(host->Log().empty());  // the status-box request was never sent
}

// With no tool directory the host has no router. The plug-in still loads, prints no module lines,
// and the named module stays unloaded.
TEST(BrimstowWithoutRouter, LoadsAndRunsWithoutEffect) {
    FakeHost host("");
    ::testing::internal::CaptureStdout();
    ASSERT_TRUE(host.LoadPlugin(pluginPath));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(GetModuleHandle("Trovel32.DLL"), nullptr);
    host.UnloadPlugin();
}

TEST(BrimstowLibrary, ExportsNothing) {
    // RTLD_NOLOAD reuses a copy that is already loaded and the second call loads one otherwise.
    // Each listed name must then fail to resolve in the plug-in's dynamic symbols.
    void* h = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!h) h = dlopen(pluginPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr);
    for (const char* name : {"_Z14RouterCallbackP9HGLOBAL__", "_Z10BindRouterv", "_Z13RouterPresentv",
                             "_Z12ServerModulev", "_Z4TrimRKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE"})
        EXPECT_EQ(dlsym(h, name), nullptr) << name;
    dlclose(h);
}

}  // namespace
