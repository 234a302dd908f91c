// The fake host: router binding by name, the "Client" module's answers, and
// documents kept as files.
#include "fakehost.h"

#include <sys/stat.h>

#include <fcntl.h>

#include <fstream>
#include <sstream>

#include "timer.h"

namespace {

// The host that clientCallback forwards to. The constructor sets it, and the destructor clears it
// only if it still points at that host, so the host constructed last receives the router's calls.
FakeHost* current = nullptr;

// Looks up a router export by name and casts it to the given function type; an export that is
// absent comes back null.
template <class F>
F entry(HMODULE router, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(router, name));
}

// Registered as the Client module's callback; with no live host the message is reported as not
// handled.
std::int32_t clientCallback(HGLOBAL message) {
    return current ? current->Answer(message) : RouterResult_NotHandled;
}

// Both window classes need a procedure, and this one handles no window message.
LRESULT hostWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Copies the fields out of the record, so a log entry outlives the message it came from.
LoggedMessage logRecord(const RouterRecord& r) {
    LoggedMessage m;
    m.id = r.MessageID();
    m.sourceModule = r.SourceModule();
    m.destModule = r.DestModule();
    m.destWindow = r.DestWindow();
    for (int i = 0; i < 6; ++i) m.numbers[i] = r.Number(i);
    m.shortData = r.ShortData();
    m.parameterText = r.ParameterText();
    return m;
}

}  // namespace

// The windows are created first, so the main window exists even without a router. With an empty
// toolDir, or a library that fails to load, router_ stays null, and ModuleId, Send and Deliver
// then answer 0 or not handled. With a router, the order is: initialize, register Client, then
// hand over the main window.
FakeHost::FakeHost(const std::string& toolDir) {
    current = this;
    RegisterClass("Hubrik Main Window", hostWindowProc);
    RegisterClass("Hubrik Document", hostWindowProc);
    mainWindow_ = CreateWindow("Hubrik Main Window", "Hubrik");
    if (toolDir.empty()) return;
    router_ = LoadLibrary((toolDir + "/trovel32.so").c_str());
    if (!router_) return;
    if (auto init = entry<Router_Initialize_t>(router_, "Router_Initialize")) init();
    if (auto reg = entry<Router_RegisterModule_t>(router_, "Router_RegisterModule"))
        clientId_ = reg("Client", clientCallback, nullptr);
    if (auto set = entry<Router_SetClientMainWindowHandle_t>(router_, "Router_SetClientMainWindowHandle"))
        set(mainWindow_);
}

// The plugin is released, the Client module deregistered and the main window handle cleared before
// the router library is freed; the windows are destroyed after that.
FakeHost::~FakeHost() {
    UnloadPlugin();
    if (router_) {
        if (auto dereg = entry<Router_DeRegisterModule_t>(router_, "Router_DeRegisterModule")) dereg(clientId_);
        if (auto set = entry<Router_SetClientMainWindowHandle_t>(router_, "Router_SetClientMainWindowHandle"))
            set(nullptr);
        FreeLibrary(router_);
    }
    for (HostDocument& d : documents_) {
        DestroyWindow(d.documentWindow);
        DestroyWindow(d.editorWindow);
    }
    DestroyWindow(mainWindow_);
    if (current == this) current = nullptr;
}

// The previous plugin is released first, so this host holds at most one plugin.
bool FakeHost::LoadPlugin(const std::string& path) {
    UnloadPlugin();
    plugin_ = LoadLibrary(path.c_str());
    return plugin_ != nullptr;
}

void FakeHost::UnloadPlugin() {
    if (plugin_) FreeLibrary(plugin_);
    plugin_ = nullptr;
}

// Returns 0 when there is no router or the export is missing.
std::int32_t FakeHost::ModuleId(const std::string& name) const {
    if (!router_) return 0;
    auto find = entry<Router_GetModuleHandleFromModuleName_t>(router_, "Router_GetModuleHandleFromModuleName");
    return find ? find(name.c_str()) : 0;
}

// The document window is a child of the main window, and the editor window a child of the document
// window. The content is read whole; a file that cannot be read gives empty content. The owner is
// the Client module's id.
HostDocument& FakeHost::OpenDocument(const std::string& path, std::int32_t level) {
    HostDocument d;
    d.name = path;
    d.level = level;
    d.owner = clientId_;
    d.documentWindow = CreateWindow("Hubrik Document", path.c_str(), mainWindow_);
    d.editorWindow = CreateWindow("Hubrik Document", path.c_str(), d.documentWindow);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    d.content = s.str();
    documents_.push_back(d);
    return documents_.back();
}

// The document is found by its editor window's handle value and written under the name it has now.
// With stampSavesWithTimerClock set, both file times become 1000000000 s plus the timer's
// milliseconds; for example, 2500 ms gives 1000000002 s and 500000000 ns, so save times follow the
// timer.
bool FakeHost::SaveDocument(HWND editorWindow) {
    HostDocument* d = byEditorWindow(RouterHandleValue(editorWindow));
    if (!d) return false;
    {
        std::ofstream out(d->name, std::ios::binary | std::ios::trunc);
        out << d->content;
        if (!out) return false;
    }
    if (stampSavesWithTimerClock) {
        std::uint64_t ms = TimerNow();
        struct timespec times[2];
        times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(1000000000 + ms / 1000);
        times[0].tv_nsec = times[1].tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
        utimensat(AT_FDCWD, d->name.c_str(), times, 0);
    }
    // onSave runs only after a successful write.
    if (onSave) onSave(*d);
    return true;
}

// The message is created with the Client as its source and filled through a RouterRecord in its
// own block. After sending, the message is opened again to read back the six numbers and the short
// data the receiver may have written. Each record ends with its block, so none is open while the
// message is sent or destroyed.
SendResult FakeHost::Send(std::int32_t module, std::int32_t message, const std::string& shortData,
                          std::array<std::int32_t, 6> numbers, const std::string& parameters,
                          std::int32_t destWindow) {
    SendResult s;
    s.result = RouterResult_NotHandled;
    if (!router_) return s;
    auto create = entry<Router_CreateMessage_t>(router_, "Router_CreateMessage");
    auto send = entry<Router_SendMessage_t>(router_, "Router_SendMessage");
    auto destroy = entry<Router_DestroyMessage_t>(router_, "Router_DestroyMessage");
    HGLOBAL h = create(0, clientId_, 0);
    {
        RouterRecord r(h);
        r.SetMessageID(message);
        r.SetDestModule(module);
        r.SetDestWindow(destWindow);
        r.SetSourceWindow(RouterHandleValue(mainWindow_));
        for (int i = 0; i < 6; ++i) r.SetNumber(i, numbers[i]);
        r.SetShortData(shortData);
        r.SetParameterText(parameters);
    }
    s.result = send(h);
    {
        RouterRecord r(h);
        for (int i = 0; i < 6; ++i) s.numbers[i] = r.Number(i);
        s.shortData = r.ShortData();
    }
    destroy(h);
    return s;
}

// The command travels as short data, with all six numbers 0 and the default destination window.
SendResult FakeHost::ExecuteCommand(const std::string& module, const std::string& command,
                                    const std::string& parameters) {
    return Send(ModuleId(module), RouterMsg_ExecuteCommand, command, {}, parameters);
}

std::int32_t FakeHost::Deliver(std::int32_t module, HGLOBAL message) {
    if (!router_) return RouterResult_NotHandled;
    using Deliver_t = std::int32_t (*)(std::int32_t, HGLOBAL);
    auto deliver = entry<Deliver_t>(router_, "Router_DeliverMessage");
    return deliver ? deliver(module, message) : RouterResult_NotHandled;
}

// Returns every logged message with this id, in arrival order.
std::vector<LoggedMessage> FakeHost::Logged(std::int32_t id) const {
    std::vector<LoggedMessage> out;
    for (const LoggedMessage& m : log_)
        if (m.id == id) out.push_back(m);
    return out;
}

// Only boxes 1 to 4 exist; any other number gives empty text.
std::string FakeHost::StatusBox(int box) const { return box >= 1 && box <= 4 ? statusBoxes_[box] : std::string(); }

// Linear search by handle value; the first match wins.
HostDocument* FakeHost::byDocumentWindow(std::int32_t window) {
    for (HostDocument& d : documents_)
        if (RouterHandleValue(d.documentWindow) == window) return &d;
    return nullptr;
}

HostDocument* FakeHost::byEditorWindow(std::int32_t window) {
    for (HostDocument& d : documents_)
        if (RouterHandleValue(d.editorWindow) == window) return &d;
    return nullptr;
}

// Every message that can be locked is logged before dispatch, including those that are then not
// handled. Answers are written into the same message, where Send's caller reads them back. The
// destination window selects the document for the name, rename and save messages.
std::int32_t FakeHost::Answer(HGLOBAL message) {
    RouterRecord r(message);
    if (!r.ok()) return RouterResult_CannotLock;
    log_.push_back(logRecord(r));
    std::int32_t window = r.DestWindow();
    switch (r.MessageID()) {
    case RouterMsg_ReturnDocumentName: {
        HostDocument* d = byDocumentWindow(window);
        r.SetShortData(d ? d->name : std::string());
        return d ? RouterResult_Handled : RouterResult_NotHandled;
    }
    case RouterMsg_SetDocumentName: {
        HostDocument* d = byDocumentWindow(window);
        if (!d) return RouterResult_NotHandled;
        d->name = r.ShortData();
        return RouterResult_Handled;
    }
    case RouterMsg_ActivateWindow:
        activeWindow = RouterHandle<HWND>(window);
        return RouterResult_Handled;
    case RouterMsg_RebuildProjectHierarchy:
        return RouterResult_Handled;
    case RouterMsg_ReturnDocumentCount:
        r.SetNumber(0, static_cast<std::int32_t>(documents_.size()));
        return RouterResult_Handled;
    case RouterMsg_ReturnDocumentDetails: {
        // The index comes in number 0. The answer overwrites numbers 0 to 4 with the windows,
        // level, owner and flag, and puts the name in the short data.
        std::int32_t i = r.Number(0);
        if (i < 0 || static_cast<std::size_t>(i) >= documents_.size()) return RouterResult_NotHandled;
        const HostDocument& d = documents_[i];
        r.SetShortData(d.name);
        r.SetNumber(0, RouterHandleValue(d.documentWindow));
        r.SetNumber(1, RouterHandleValue(d.editorWindow));
        r.SetNumber(2, d.level);
        r.SetNumber(3, d.owner);
        r.SetNumber(4, d.flag ? 1 : 0);
        return RouterResult_Handled;
    }
    case RouterMsg_SetStatusBox: {
        std::int32_t box = r.Number(0);
        // Out-of-range boxes are refused here, while GetStatusBox below answers them as handled
        // with empty text.
        if (box < 1 || box > 4) return RouterResult_NotHandled;
        statusBoxes_[box] = r.ShortData();
        return RouterResult_Handled;
    }
    case RouterMsg_GetStatusBox: {
        std::int32_t box = r.Number(0);
        r.SetShortData(box >= 1 && box <= 4 ? statusBoxes_[box] : std::string());
        return RouterResult_Handled;
    }
    case RouterMsg_GetDialogFontHandle:
        r.SetNumber(0, dialogFont);
        return RouterResult_Handled;
    case RouterMsg_PerformSave:
        // The host serves its own documents: a save writes the document's
        // content under the name it has now.
        return SaveDocument(RouterHandle<HWND>(window)) ? RouterResult_Handled : RouterResult_NotHandled;
    default:
        return RouterResult_NotHandled;
    }
}
