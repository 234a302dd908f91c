// The server module against the router stand-in and the fake host: the
// module list at registration, dispatch results, the document operations on
// a test form, commands with their target form, requests without a router
// and after an emergency shutdown, and the document snapshot.
#include <gtest/gtest.h>

#include <cstring>

#include "commands.h"
#include "fakehost.h"
#include "hostreq.h"
#include "router.h"
#include "server.h"
#include "textutil.h"

namespace {

// A document form that notes what is done to it.
class TestForm : public TServerDocumentForm {
public:
    // Exercises the server module through the fake host and its router: each test sends a router
    // message with text, six numbers, parameters and a target window, then checks the result code,
    // the numbers and short data returned, and what reached the module. TestForm logs each
    // operation performed on a document form, DocServer records the names it is asked to open and
    // can filter every message, and probeCommand notes each run of the Probe command in the global
    // seen. The fixture builds the host before the module so registration finds the router, and
    // tears them down in reverse order. Results seen here are 0 for handled messages, 4 for
    // filtered ones, 3 for records that cannot be read, and 6 in other cases such as an unknown or
    // disabled command.
    explicit TestForm(std::vector<std::string>* log) : log_(log) { window_ = CreateRecorder(); }
    ~TestForm() override { DestroyWindow(window_); }
    HWND Handle() const override { return window_; }
    void SetBounds(int l, int t, int w, int h) override {
        note("bounds " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(w) + " " + std::to_string(h));
    }
    void Save(const std::string& format) override {
        note("save " + format);
        // Clears the flag as a real save would, so a later ReturnChangedStatus shows whether the
        // server set it back.
        Modified = false;
    }
    void Load() override { note("load"); }
    void AutoZoom() override { note("zoom"); }
    // Returned in numbers[5] when the form is opened.
    std::int32_t WindowKind() override { return 42; }
    std::int32_t ChildWindowCount() override { return 3; }
    std::string ChildWindowName(std::int32_t i) override { return "child" + std::to_string(i); }
    void AfterOpen() override { note("open"); }
    void EnableMenuItems(std::int32_t v) override { note("menu " + std::to_string(v)); }
    // A 300 by 200 client area becomes bounds -1 -1 302 202 after AdjustForChangedFrame: one pixel
    // beyond each edge.
    void FrameClientSize(int* w, int* h) override {
        *w = 300;
        *h = 200;
    }
    // false unless a test sets it, so ReturnCanClose on this form answers 0.
    bool CloseQuery() override { return canClose; }
    void Hide() override { note("hide"); }
    void RemoveFromParent() override { note("unparent"); }
    void DestroyHandle() override { note("destroy"); }
    bool canClose = false;

private:
    void note(const std::string& s) { log_->push_back(s); }
    std::vector<std::string>* log_;
    HWND window_;
};

// Found by the name before the first '|' of an Unlock text, trimmed and in any case; answers with
// the inverted flag, twice the number and the text prefixed by "got ".
class NamedProbe : public TNamedHandler {
public:
    NamedProbe() : TNamedHandler("Probe") {}
    void Call(const std::string& text, bool flag, std::int32_t number, bool* answerFlag, std::int32_t* answerValue,
              std::string* answerText) override {
        *answerFlag = !flag;
        *answerValue = number * 2;
        *answerText = "got " + text;
    }
};

class DocServer : public TServerModule {
public:
    std::string GetModuleName() override { return "DocServer"; }
    // Names arrive trimmed and upper-cased; NONE yields no form, and the server then answers with
    // window 0.
    std::unique_ptr<TServerDocumentForm> CreateDocumentForm(const std::string& name) override {
        names.push_back(name);
        if (name == "NONE") return nullptr;
        return std::make_unique<TestForm>(&formLog);
    }
    std::string GetWindowKindForFile(const std::string& f) override { return "kind of " + f; }
    void SaveToIniFile(const std::string& f) override { formLog.push_back("ini save " + f); }
    void LoadFromIniFile(const std::string& f) override { formLog.push_back("ini load " + f); }
    // With filterAll set every message stops here and the dispatch answers 4.
    bool FilterMessage(HGLOBAL) override { return filterAll; }
    std::int32_t HandleActivateWindow(HGLOBAL) override {
        reached = true;
        return 6;
    }
    std::vector<std::string> names, formLog;
    bool filterAll = false, reached = false;
};

// Global because probeCommand is a plain function with nowhere else to report; SetUp resets it for
// each test.
struct CommandSeen {
    int runs = 0;
    TServerDocumentForm* form = nullptr;
    std::string parameters;
} seen;

void probeCommand(TServerDocumentForm* form, const std::string& parameters) {
    ++seen.runs;
    seen.form = form;
    seen.parameters = parameters;
}

class ServerTest : public ::testing::Test {
protected:
    // The router must be present before the module registers; registration prints the module list,
    // captured for the first test, and the command table is created, filled and sorted before any
    // message runs.
    void SetUp() override {
        seen = CommandSeen{};
        host = std::make_unique<FakeHost>(VORN_TOOLS_DIR);
        ASSERT_TRUE(host->HasRouter());
        ::testing::internal::CaptureStdout();
        module = TServerModule::Create<DocServer>();
        moduleLines = ::testing::internal::GetCapturedStdout();
        CreateCommandTable();
        RegisterCommand("Probe", probeCommand);
        SortCommands();
    }
    // Clears the shutdown state an emergency shutdown test leaves, and resets the module before
    // the host so it deregisters while the router is still there.
    void TearDown() override {
        FreeCommandTable();
        RouterSetShutdown(false);
        module.reset();
        host.reset();
    }
    // Numbers default to zeros and the target to RouterNoWindow.
    SendResult send(std::int32_t msg, const std::string& text = "", std::array<std::int32_t, 6> n = {},
                    std::int32_t window = RouterNoWindow, const std::string& params = "") {
        return host->Send(module->ModuleId, msg, text, n, params, window);
    }
    // Opens a document form through the router; its window as a number.
    std::int32_t openForm(const std::string& name, std::int32_t frame) {
        // The first number carries the frame window; the reply's first number is the new form's
        // window.
        SendResult r = send(RouterMsg_OpenOrCreateDocument, name, {frame});
        EXPECT_EQ(r.result, 0);
        return r.numbers[0];
    }
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<DocServer> module;
    std::string moduleLines;
};

TEST_F(ServerTest, RegistersAndPrintsTheModuleList) {
    // The client holds id 1 and this module id 2; lookup by name ignores case.
    EXPECT_EQ(module->ModuleId, 2);
    EXPECT_EQ(ServerModule(), module.get());
    EXPECT_EQ(moduleLines, "Module 0 Handle:1 Name:Client\nModule 1 Handle:2 Name:DocServer\n");
    EXPECT_EQ(host->ModuleId("docserver"), 2);
    module.reset();
    EXPECT_EQ(host->ModuleId("DocServer"), 0);  // deregistered
    EXPECT_EQ(ServerModule(), nullptr);
}

TEST_F(ServerTest, DispatchResults) {
    const struct {
        std::int32_t msg;
        std::int32_t result;
    } cases[] = {
        {1100, 0}, {9999, 0}, {1030, 6}, {1000, 6}, {1310, 6}, {4200, 6}, {1440, 0}, {1510, 0},
        {2135, 0}, {2140, 0}, {2010, 0}, {2090, 0},
    };
    // One of these ids reaches HandleActivateWindow, which answers 6, as reached shows.
    for (const auto& c : cases) EXPECT_EQ(send(c.msg).result, c.result) << c.msg;
    EXPECT_TRUE(module->reached);
    EXPECT_EQ(send(RouterMsg_ExecuteCommand, "Unknown").result, 6);
}

TEST_F(ServerTest, FilteredMessagesReachNoOperation) {
    module->filterAll = true;
    // Filtered messages answer 4 before any handler, command or form creation runs.
    for (std::int32_t msg : {1030, 1100, 2040, 2000, 4210}) EXPECT_EQ(send(msg, "PROBE").result, 4) << msg;
    EXPECT_FALSE(module->reached);
    EXPECT_EQ(seen.runs, 0);
    EXPECT_TRUE(module->names.empty());
}

TEST_F(ServerTest, RecordsThatCannotBeLockedAnswerThree) {
    HGLOBAL freed = GlobalAlloc(GHND, rtmsg::recordSize);
    GlobalFree(freed);
    HGLOBAL tiny = GlobalAlloc(GHND, 64);
    // A freed handle and a 64-byte block cannot be read as a record, so delivery answers 3.
    EXPECT_EQ(host->Deliver(module->ModuleId, freed), 3);
    EXPECT_EQ(host->Deliver(module->ModuleId, tiny), 3);
    GlobalFree(tiny);
    // A record too small for the router to read never reaches the module.
    HGLOBAL small = GlobalAlloc(GHND, 100);
    using Send_t = std::int32_t (*)(HGLOBAL);
    // Calls the router's exported send directly; it refuses the 100-byte record itself with 3.
    auto routerSend = reinterpret_cast<Send_t>(GetProcAddress(GetModuleHandle("Trovel32.DLL"), "Router_SendMessage"));
    EXPECT_EQ(routerSend(small), 3);
    GlobalFree(small);
}

TEST_F(ServerTest, OpenWritesImagesIntoTheHostsBlock) {
    HGLOBAL places = GlobalAlloc(GHND, 16);
    // numbers[0] is the frame window and numbers[1] a 16-byte block for four image handles; the
    // name arrives trimmed and upper-cased.
    SendResult r = send(RouterMsg_OpenOrCreateDocument, " demo.pcb ",
                        {0x777, RouterHandleValue(places)});
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(module->Forms.size(), 1u);
    TServerDocumentForm* form = module->Forms[0].get();
    EXPECT_EQ(module->names, std::vector<std::string>{"DEMO.PCB"});
    EXPECT_EQ(r.numbers[0], RouterHandleValue(form->Handle()));
    EXPECT_EQ(r.numbers[5], 42);
    EXPECT_EQ(r.shortData, "");
    EXPECT_EQ(form->FrameWindow, RouterHandle<HWND>(0x777));
    EXPECT_EQ(module->LastFrameWindow, 0x777);
    EXPECT_EQ(module->formLog, std::vector<std::string>{"open"});
    // Offsets 0, 4, 8, 12: standard bitmap, top-level bitmap, main-instance
    // bitmap, document icon; each image block holds its resource name.
    const char* want[4] = {"DEFAULT_BITMAP_STANDARD", "DEFAULT_BITMAP_TOP_LEVEL", "DEFAULT_BITMAP_MAIN_INSTANCE",
                           "DEFAULT_DOCUMENT_ICON"};
    auto* p = static_cast<unsigned char*>(GlobalLock(places));
    for (int k = 0; k < 4; ++k) {
        // Each slot is a little-endian 32-bit handle to a block holding the resource name.
        std::int32_t v = p[4 * k] | p[4 * k + 1] << 8 | p[4 * k + 2] << 16 | p[4 * k + 3] << 24;
        HGLOBAL image = RouterHandle<HGLOBAL>(v);
        ASSERT_NE(GlobalSize(image), 0u) << k;
        EXPECT_STREQ(static_cast<char*>(GlobalLock(image)), want[k]);
        GlobalUnlock(image);
    }
    GlobalUnlock(places);
    GlobalFree(places);
}

TEST_F(ServerTest, OpenChecksTheImageBlockBeforeWriting) {
    HGLOBAL shortBlock = GlobalAlloc(GHND, 8);
    // Null, invented, -1 and an 8-byte block too short for four handles: nothing is written to any
    // of them, yet the document still opens.
    for (std::int32_t address : {0, 0x1234, -1, RouterHandleValue(shortBlock)}) {
        SendResult r = send(RouterMsg_OpenOrCreateDocument, "doc", {0x10, address});
        EXPECT_EQ(r.result, 0);
        EXPECT_NE(r.numbers[0], 0);  // the document opens all the same
    }
    auto* p = static_cast<unsigned char*>(GlobalLock(shortBlock));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0);
    GlobalUnlock(shortBlock);
    GlobalFree(shortBlock);
    // DocServer returns no form for NONE, so the reply window is 0 and Forms keeps only the four
    // doc forms.
    EXPECT_EQ(send(RouterMsg_OpenOrCreateDocument, "none", {0x10}).numbers[0], 0);
    EXPECT_EQ(module->Forms.size(), 4u);
}

TEST_F(ServerTest, DocumentOperationsReachTheForm) {
    std::int32_t w = openForm("a", 0x20);
    module->formLog.clear();
    EXPECT_EQ(send(RouterMsg_ReturnChildWindowCount, "", {}, w).numbers[0], 3);
    // A window that names no form answers a count of 0, and for ReturnCanClose it answers 1.
    EXPECT_EQ(send(RouterMsg_ReturnChildWindowCount, "", {}, 0x999).numbers[0], 0);  // no such form
    EXPECT_EQ(send(RouterMsg_ReturnChildWindowName, "", {2}, w).shortData, "child2");
    send(RouterMsg_AdjustForChangedFrame, "", {}, w);
    send(RouterMsg_PerformAutoZoom, "", {}, w);
    send(RouterMsg_PerformLoad, "", {}, w);
    send(RouterMsg_EnableOrDisableMenuItems, "", {5}, w);
    module->Forms[0]->Modified = true;
    send(RouterMsg_PerformSave, "Binary", {1}, w);  // keeps the modified flag
    // The form's Save cleared the flag, yet the status reads 1: with first number 1 the document
    // stays marked modified, while the save with 0 below leaves it cleared.
    EXPECT_EQ(send(RouterMsg_ReturnChangedStatus, "", {}, w).numbers[0], 1);
    send(RouterMsg_PerformSave, "Text", {0}, w);
    EXPECT_EQ(send(RouterMsg_ReturnChangedStatus, "", {}, w).numbers[0], 0);
    EXPECT_EQ(send(RouterMsg_ReturnCanClose, "", {}, w).numbers[0], 0);
    EXPECT_EQ(send(RouterMsg_ReturnCanClose, "", {}, 0x999).numbers[0], 1);
    EXPECT_EQ(send(RouterMsg_ReturnWindowKindForFile, "x.pcb").shortData, "kind of x.pcb");
    send(RouterMsg_SaveToIniFile, "a.ini");
    send(RouterMsg_LoadFromIniFile, "b.ini");
    // Closing hides the form, removes it from its parent and destroys its handle, in that order,
    // and drops it from Forms.
    EXPECT_EQ(send(RouterMsg_CloseDocument, "", {}, w).result, 0);
    EXPECT_TRUE(module->Forms.empty());
    EXPECT_EQ(module->formLog, (std::vector<std::string>{"bounds -1 -1 302 202", "zoom", "load", "menu 5", "save Binary",
                                                         "save Text", "ini save a.ini", "ini load b.ini", "hide",
                                                         "unparent", "destroy"}));
}

TEST_F(ServerTest, UnlockCallsTheNamedHandler) {
    module->Handlers.push_back(std::make_unique<NamedProbe>());
    // Handler name, then the text, split at '|'; the numbers carry 7 and flag 1, answered as 0, 14
    // and 7 in numbers[2], [3] and [4].
    SendResult r = send(RouterMsg_Unlock, " probe |the text|rest", {7, 1});
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.numbers[2], 0);  // the handler answers !flag
    EXPECT_EQ(r.numbers[3], 14);
    EXPECT_EQ(r.numbers[4], 7);
    EXPECT_EQ(r.shortData, "got the text");
    // An unknown handler leaves the answers at zero and the text empty.
    r = send(RouterMsg_Unlock, "nobody|x", {3, 0});
    EXPECT_EQ(r.numbers[2], 0);
    EXPECT_EQ(r.numbers[3], 0);
    EXPECT_EQ(r.shortData, "");
}

TEST_F(ServerTest, CommandTargetForm) {
    // No forms: the command runs with none.
    EXPECT_EQ(send(RouterMsg_ExecuteCommand, " probe ", {}, RouterNoWindow, "X=1").result, 0);
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.form, nullptr);
    EXPECT_EQ(seen.parameters, "X=1");
    // One form: it is the target whatever the window.
    std::int32_t w1 = openForm("one", 0x30);
    // With a single form it is the target even though no window was given.
    send(RouterMsg_ExecuteCommand, "PROBE");
    EXPECT_EQ(seen.form, module->Forms[0].get());
    // Two forms: the one the message names.
    std::int32_t w2 = openForm("two", 0x31);
    send(RouterMsg_ExecuteCommand, "PROBE", {}, w2);
    EXPECT_EQ(seen.form, module->Forms[1].get());
    // A window that names neither of the two forms leaves the command without one.
    send(RouterMsg_ExecuteCommand, "PROBE", {}, 0x999);
    EXPECT_EQ(seen.form, nullptr);
    (void)w1;
}

TEST_F(ServerTest, DocumentNameParameterFocusesTheHostsDocument) {
    HostDocument& doc = host->OpenDocument("/proj/Demo.pcb");
    HWND docWindow = doc.documentWindow;
    // The form's frame window is the host's document window, so the host
    // names it Demo.pcb.
    openForm("demo", RouterHandleValue(docWindow));
    openForm("other", 0x40);
    HWND painted = CreateRecorder();
    PostMessage(painted, WM_PAINT, 0, 0);
    PostMessage(painted, WM_USER, 0, 0);
    host->Log().clear();
    // Parameters are split at '|' and trimmed; DocumentName matches the host document by file name
    // alone and in any case, so a different folder still finds Demo.pcb.
    SendResult r = send(RouterMsg_ExecuteCommand, "Probe", {}, RouterNoWindow,
                        "SetFocus= true |DocumentName=C:\\elsewhere\\DEMO.PCB");
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(seen.form, module->Forms[0].get());
    EXPECT_EQ(host->activeWindow, docWindow);
    std::vector<std::int32_t> ids;
    for (const LoggedMessage& m : host->Log())
        if (m.id == RouterMsg_ActivateWindow || m.id == RouterMsg_RebuildProjectHierarchy) ids.push_back(m.id);
    // Focusing logs the activation before the hierarchy rebuild.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{RouterMsg_ActivateWindow, RouterMsg_RebuildProjectHierarchy}));
    auto got = RecordedMessages(painted);
    // Pending WM_PAINT messages were dispatched during focusing.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_PAINT);
    MSG left;
    EXPECT_TRUE(PeekMessage(&left));  // other messages stay queued
    EXPECT_EQ(left.message, WM_USER);
    DestroyWindow(painted);

    // Without SetFocus the host's window is not activated.
    host->activeWindow = nullptr;
    // DocumentName alone still selects the target form.
    send(RouterMsg_ExecuteCommand, "Probe", {}, RouterNoWindow, "DocumentName=demo.pcb");
    EXPECT_EQ(host->activeWindow, nullptr);
    EXPECT_EQ(seen.form, module->Forms[0].get());
}

TEST_F(ServerTest, EnableCommandsMessage) {
    // 0x104 has low byte 4, which disables; 3 enables again.
    EXPECT_EQ(send(RouterMsg_EnableCommands, " probe ", {0x104}).result, 0);  // low byte 4: disable
    EXPECT_EQ(send(RouterMsg_ExecuteCommand, "PROBE").result, 6);
    // A disabled command answers 6 and puts its message into status box 3.
    EXPECT_EQ(host->StatusBox(3), "PROBE can not be launched at this time.");
    EXPECT_EQ(send(RouterMsg_EnableCommands, "PROBE", {3}).result, 0);
    EXPECT_EQ(send(RouterMsg_ExecuteCommand, "PROBE").result, 0);
    // An unknown name or mode 0 is refused with 6.
    EXPECT_EQ(send(RouterMsg_EnableCommands, "NOPE", {3}).result, 6);
    EXPECT_EQ(send(RouterMsg_EnableCommands, "PROBE", {0}).result, 6);
}

TEST_F(ServerTest, EmergencyShutdownStopsEveryRouterCall) {
    host->OpenDocument("/proj/a.pcb");
    EXPECT_EQ(HostReturnDocumentCount(), 1);
    EXPECT_EQ(send(RouterMsg_EmergencyShutDown).result, 0);
    EXPECT_FALSE(RouterPresent());
    host->Log().clear();
    // After the shutdown every request returns an empty value and sends nothing, as the empty log
    // shows.
    EXPECT_EQ(HostReturnDocumentCount(), 0);
    EXPECT_EQ(HostReturnDocumentName(1), "");
    HostSetStatusBox(1, "x");
    EXPECT_EQ(module->CreateMessage(), nullptr);
    EXPECT_TRUE(host->Log().empty());
    EXPECT_NE(GetModuleHandle("Trovel32.DLL"), nullptr);  // still loaded
}

TEST_F(ServerTest, SnapshotGroupsAndFlags) {
    const struct {
        const char* name;
        std::int32_t level;
        bool flag;
    } docs[] = {{"/p/a.pcb", 0, true}, {"/p/b.pcb", 1, false}, {"/p/c.pcb", 2, true}, {"/p/d.pcb", 0, true},
                {"/p/e.pcb", 1, false}};
    // Levels make a and d roots, b and e their children and c a grandchild of a; a, c and d are
    // flagged.
    for (const auto& d : docs) {
        HostDocument& h = host->OpenDocument(d.name, d.level);
        h.flag = d.flag;
    }
    auto names = [](const TDocumentCollection& c) {
        std::string s;
        for (const TDocumentRecord* d : c.Items) s += FileNamePart(d->Name).substr(0, 1);
        return s;
    };
    // key is c's editor window.
    std::int32_t key = RouterHandleValue(host->Documents()[2].editorWindow);
    // Mode 0 gives the key's group, 1 its flagged members, 3 every flagged document and 2 every
    // document; a key matching no record widens modes 0 and 1 to all documents.
    const struct {
        std::int32_t key;
        int mode;
        const char* want;
    } cases[] = {
        {key, 0, "abc"}, {key, 1, "ac"}, {key, 3, "acd"}, {key, 2, "abcde"},
        {RouterHandleValue(host->Documents()[4].editorWindow), 0, "de"},
        {0x999, 0, "abcde"}, {0x999, 1, "acd"},  // the key matches no record: every record
    };
    for (const auto& c : cases) EXPECT_EQ(names(*DocumentSnapshot(c.key, c.mode)), c.want) << c.mode;
    TDocumentCollection all;
    // A collection built without arguments holds every document, each linked to the nearest
    // earlier one a level up.
    ASSERT_EQ(all.Items.size(), 5u);
    EXPECT_EQ(all.Items[0]->Parent, nullptr);
    EXPECT_EQ(all.Items[1]->Parent, all.Items[0]);
    EXPECT_EQ(all.Items[2]->Parent, all.Items[1]);
    EXPECT_EQ(all.Items[3]->Parent, nullptr);
    EXPECT_EQ(all.Items[4]->Parent, all.Items[3]);
    EXPECT_EQ(all.Items[2]->OwningModule, host->ClientId());
    // Matches by file name in any case, but only among flagged documents.
    EXPECT_EQ(FindDocumentWindow("x/D.PCB"), RouterHandleValue(host->Documents()[3].documentWindow));
    EXPECT_EQ(FindDocumentWindow("b.pcb"), 0);  // not flagged
    EXPECT_EQ(FindDocumentWindow("z.pcb"), 0);
}

TEST_F(ServerTest, SnapshotOfNoDocuments) {
    EXPECT_TRUE(DocumentSnapshot(0, 0)->Items.empty());
    EXPECT_EQ(FindDocumentWindow("Demo.pcb"), 0);
}

// Without a loaded router the module registers as 0 and prints nothing, and every request returns
// zero, empty or null.
TEST(ServerWithoutRouter, RegistersWithIdZeroAndRequestsAnswerNothing) {
    ASSERT_EQ(GetModuleHandle("Trovel32.DLL"), nullptr);
    FakeHost host("");  // no router in the process or the current directory
    ::testing::internal::CaptureStdout();
    auto module = TServerModule::Create<TServerModule>();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(module->ModuleId, 0);
    EXPECT_FALSE(RouterPresent());
    EXPECT_EQ(module->GetModuleName(), "UnNamedModule");
    EXPECT_EQ(module->RequestNumber(RouterMsg_ReturnDocumentCount, 1, "", 0, 0), 0);
    EXPECT_EQ(module->RequestText(RouterMsg_ReturnDocumentName, 1, "", 0, 0), "");
    EXPECT_EQ(HostModule(), 0);
    EXPECT_EQ(HostReturnDocumentCount(), 0);
    EXPECT_EQ(HostGetStatusBox(1), "");
    EXPECT_EQ(HostGetDialogFontHandle(), 0);
    EXPECT_EQ(HostReturnDocumentDetails(0).DocumentWindow, 0);
    EXPECT_EQ(FindDocumentWindow("a.pcb"), 0);
    EXPECT_EQ(RouterSendMessage(nullptr), 6);
    EXPECT_EQ(RouterCreateMessage(0, 0, 0), nullptr);
    EXPECT_EQ(RouterDestroyMessage(nullptr), 0);
    EXPECT_FALSE(RouterDeRegisterModule(1));
    EXPECT_EQ(RouterGetClientMainWindowHandle(), nullptr);
}

}  // namespace
