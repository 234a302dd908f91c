// Server module: creation and registration, requests, form lookups and the
// dispatch of router messages to the virtual operations.
#include "server.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "hostreq.h"
#include "params.h"
#include "router.h"
#include "textutil.h"

namespace {

// Holds the one live module. Construct sets it before Register, so any message the router sends
// during registration already reaches this module. The destructor of that same module clears it.
// While it is null, RouterCallback answers every message as not handled.
TServerModule* theServerModule = nullptr;

// Names stored in the five image blocks, in the same order as the enum below and the Images array,
// so index i means the same image in all three.
const char* const imageNames[5] = {"DEFAULT_BITMAP_STANDARD", "DEFAULT_BITMAP_TOP_LEVEL",
                                   "DEFAULT_BITMAP_MAIN_INSTANCE", "DEFAULT_DOCUMENT_ICON", "DEFAULT_MODULE_ICON"};
// Indices into imageNames and Images. GetDocumentImages hands out four of them; the module icon is
// only loaded and freed.
enum { imgStandard, imgTopLevel, imgMainInstance, imgDocumentIcon, imgModuleIcon };

// The plug-in carries no resource images: each is a block holding its name,
// a real handle that the host can keep and the module frees at its end.
HGLOBAL loadImage(const char* name) {
    // Counts the terminating zero so that the block holds a whole C string; for example, the
    // 23-character "DEFAULT_BITMAP_STANDARD" needs a 24-byte block.
    std::size_t n = std::strlen(name) + 1;
    // GHND asks for a movable, zero-filled block. The name is copied only when the lock yields a
    // pointer; otherwise the handle is returned as it is.
    HGLOBAL h = GlobalAlloc(GHND, n);
    if (void* p = GlobalLock(h)) {
        std::memcpy(p, name, n);
        GlobalUnlock(h);
    }
    // The caller owns the handle; the module's destructor frees each non-null entry of Images.
    return h;
}

// The instance handle the router is given: the base address of this library.
void* instanceHandle() {
    // dladdr on RouterCallback finds the shared object that contains this code, and dli_fbase is
    // the address it was loaded at. When the lookup fails, the router is given null.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&RouterCallback), &info) && info.dli_fbase) return info.dli_fbase;
    return nullptr;
}

// The request pattern: create, fill, send, read the answer, destroy.
template <class Read>
void request(TServerModule& m, std::int32_t message, std::int32_t destModule, const std::string& text,
             std::int32_t number, std::int32_t destWindow, Read read) {
    // The message goes out with this module as its source. When it cannot be created, nothing is
    // sent and read never runs, so callers keep their defaults of 0 or an empty string.
    HGLOBAL h = m.CreateMessage();
    if (!h) return;
    bool filled;
    {
        // This record is closed at the end of the inner block, before sending. A fresh record is
        // opened on the same block afterwards to read the answer.
        RouterRecord r(h);
        // The && chain stops at the first setter that fails. A message that was not fully filled
        // is destroyed without being sent.
        filled = r.ok() && r.SetMessageID(message) && r.SetDestModule(destModule) && r.SetDestWindow(destWindow) &&
                 r.SetNumber(0, number) && r.SetShortData(text);
    }
    if (filled) {
        // The router's return code is ignored; only the fields in the record after the send count
        // as the answer.
        RouterSendMessage(h);
        RouterRecord r(h);
        if (r.ok()) read(r);
    }
    // Every message created here is destroyed, whether or not it was filled or sent.
    RouterDestroyMessage(h);
}

// Caps the module count the router reports, so a larger count lists only 65535 modules, and each
// one costs two requests.
constexpr std::int32_t moduleListLimit = 0xFFFF;

}  // namespace

// Null before Construct has run and after the current module is destroyed.
TServerModule* ServerModule() { return theServerModule; }

// This is the entry registered with the router. Without a module, it answers not handled and never
// opens the message.
std::int32_t RouterCallback(HGLOBAL message) {
    return theServerModule ? theServerModule->Dispatch(message) : RouterResult_NotHandled;
}

// The order matters here. The router is found, bound and initialized before any router call. The
// module becomes current before Register, and AfterCreate runs last. Create calls this after the
// object is fully built, so GetModuleName and AfterCreate reach the overrides of M.
void TServerModule::Construct() {
    RouterFindLibrary();
    BindRouter();
    RouterInitialize();
    // A zero id makes Register ask the router for a new one.
    ModuleId = 0;
    theServerModule = this;
    // Records that this object went through Construct; the destructor undoes registration only for
    // such an object.
    isServerModule_ = true;
    DefaultForm = nullptr;
    Register();
    // One block per name. A failed allocation leaves a null entry, which the destructor skips.
    for (int i = 0; i < 5; ++i) Images[i] = loadImage(imageNames[i]);
    // Both lists are emptied after Register has run, so AfterCreate always starts with no handlers
    // and no forms.
    Handlers.clear();
    Forms.clear();
    AfterCreate();
}

TServerModule::~TServerModule() {
    // Only the constructed module that is still the current one deregisters, drops the router
    // binding and clears the pointer. Any other instance only frees its images.
    if (isServerModule_ && theServerModule == this) {
        DeRegister();
        // After this, the router wrappers declared in router.h answer their fixed defaults instead
        // of calling the library.
        RouterForgetLibrary();
        Forms.clear();
        theServerModule = nullptr;
    }
    // Runs for every instance. Each handle is nulled after it is freed, so no block is freed
    // twice.
    for (HGLOBAL& h : Images) {
        if (h) GlobalFree(h);
        h = nullptr;
    }
}

void TServerModule::Register() {
    std::string name = GetModuleName();
    // Registers only while ModuleId is 0, so a second call to Register just lists the modules
    // again. The name comes from the virtual GetModuleName.
    if (ModuleId == 0) ModuleId = RouterRegisterModule(name.c_str(), RouterCallback, instanceHandle());
    // The count is asked of the router itself. A failed request gives 0, so the loop does not run;
    // a negative count also skips it.
    std::int32_t count = RequestNumber(RouterMsg_ReturnModuleCount, RouterAddress_Router, "", 0, 0);
    count = std::min(count, moduleListLimit);
    for (std::int32_t i = 0; i < count; ++i) {
        // Each index costs two separate requests, one for the name and one for the handle; the
        // listing goes to standard output.
        std::string moduleName = RequestText(RouterMsg_ReturnModuleNameByIndex, RouterAddress_Router, "", i, 0);
        std::int32_t id = RequestNumber(RouterMsg_ReturnModuleHandleByIndex, RouterAddress_Router, "", i, 0);
        std::printf("Module %d Handle:%d Name:%s\n", i, id, moduleName.c_str());
    }
    // Flushes so that the listing appears at once, even when stdout is buffered.
    std::fflush(stdout);
}

void TServerModule::DeRegister() { RouterDeRegisterModule(ModuleId); }

// Reserved and flags are 0. The source is this module's id, which is 0 until registration
// succeeds.
HGLOBAL TServerModule::CreateMessage() { return RouterCreateMessage(0, ModuleId, 0); }

// Answers with Number(0) of the reply. The answer is 0 when the message cannot be created, filled
// or reopened.
std::int32_t TServerModule::RequestNumber(std::int32_t message, std::int32_t destModule, const std::string& text,
                                          std::int32_t number, std::int32_t destWindow) {
    std::int32_t answer = 0;
    request(*this, message, destModule, text, number, destWindow, [&](RouterRecord& r) { answer = r.Number(0); });
    return answer;
}

// Answers with the reply's short data, or an empty string on the same failures as RequestNumber.
std::string TServerModule::RequestText(std::int32_t message, std::int32_t destModule, const std::string& text,
                                       std::int32_t number, std::int32_t destWindow) {
    std::string answer;
    request(*this, message, destModule, text, number, destWindow, [&](RouterRecord& r) { answer = r.ShortData(); });
    return answer;
}

// Linear search that returns the first form whose window equals the given one, or null if there is
// none.
TServerDocumentForm* TServerModule::FindFormByHandle(HWND window) {
    for (auto& f : Forms)
        if (f->Handle() == window) return f.get();
    return nullptr;
}

// Each visited form's DocumentName is refreshed from the host before it is compared. Forms after
// the first match keep their older names. mode is passed to FileNamesEqual unchanged.
TServerDocumentForm* TServerModule::FindFormByFileName(const std::string& fileName, int mode) {
    for (auto& f : Forms) {
        f->DocumentName = HostReturnDocumentName(RouterHandleValue(f->FrameWindow));
        if (FileNamesEqual(f->DocumentName, fileName, mode)) return f.get();
    }
    return nullptr;
}

TServerDocumentForm* TServerModule::FindFormByName(const std::string& fileName) {
    // Always compares with mode 1.
    return FindFormByFileName(fileName, 1);
}

void TServerModule::CallNamedHandler(const std::string& name, const std::string& text, bool flag,
                                     std::int32_t number, bool* answerFlag, std::int32_t* answerValue,
                                     std::string* answerText) {
    // Every handler whose name matches is called, in list order, and all of them write the same
    // answer slots. A later match therefore overwrites earlier answers, and with no match the
    // caller's initial values stay.
    for (auto& h : Handlers)
        if (SameTextTrimmed(h->Name, name)) h->Call(text, flag, number, answerFlag, answerValue, answerText);
}

// FilterMessage runs first: when it returns true, the filtered result is given without reading the
// message. The record is held only while the id is read, and each handler opens its own.
std::int32_t TServerModule::Dispatch(HGLOBAL message) {
    if (FilterMessage(message)) return RouterResult_Filtered;
    std::int32_t id;
    {
        RouterRecord r(message);
        if (!r.ok()) return RouterResult_CannotLock;
        id = r.MessageID();
    }
    // Ids without a case, including those of Reserved27 to Reserved33, are answered as handled.
    switch (id) {
    case RouterMsg_ActivateWindow: return HandleActivateWindow(message);
    case RouterMsg_ReturnDocumentName: return HandleReturnDocumentName(message);
    case RouterMsg_GetActiveWindow: return HandleGetActiveWindow(message);
    case RouterMsg_GetPaletteHandle: return HandleGetPaletteHandle(message);
    case RouterMsg_GetDialogFontHandle: return HandleGetDialogFontHandle(message);
    case RouterMsg_GetActiveWindowEditor: return HandleGetActiveWindowEditor(message);
    case RouterMsg_GetWindowKind: return HandleGetWindowKind(message);
    case RouterMsg_SetDocumentName: return HandleSetDocumentName(message);
    case RouterMsg_ReturnDocumentCount: return HandleReturnDocumentCount(message);
    case RouterMsg_ReturnDocumentDetails: return HandleReturnDocumentDetails(message);
    case RouterMsg_ProcessForHotkey: return HandleProcessForHotkey(message);
    case RouterMsg_CreateNewFrameWindowForEditor: return HandleCreateNewFrameWindowForEditor(message);
    case RouterMsg_RebuildProjectHierarchy: return HandleRebuildProjectHierarchy(message);
    case RouterMsg_ReturnRequestedSyntaxName: return HandleReturnRequestedSyntaxName(message);
    case RouterMsg_UnlockMe: return HandleUnlockMe(message);
    case RouterMsg_ProcessLaunchedByClickAndHold: return HandleProcessLaunchedByClickAndHold(message);
    case RouterMsg_ResetProcessLaunchedByClickAndHoldFlag: return HandleResetProcessLaunchedByClickAndHoldFlag(message);
    case RouterMsg_UpDateForNetworkChange: return HandleUpDateForNetworkChange(message);
    case RouterMsg_EnableCommands: return HandleEnableCommands(message);
    case RouterMsg_RunHelpTopic: return HandleRunHelpTopic(message);
    case RouterMsg_RunHelpWithCurrentTopic: return HandleRunHelpWithCurrentTopic(message);
    case RouterMsg_SetHelpTopic: return HandleSetHelpTopic(message);
    case RouterMsg_ResetHelpTopic: return HandleResetHelpTopic(message);
    case RouterMsg_DialogStart: return HandleDialogStart(message);
    case RouterMsg_DialogStop: return HandleDialogStop(message);
    case RouterMsg_ReturnChildWindowCount: return HandleReturnChildWindowCount(message);
    case RouterMsg_ReturnChildWindowName: return HandleReturnChildWindowName(message);
    case RouterMsg_AdjustForChangedFrame: return HandleAdjustForChangedFrame(message);
    case RouterMsg_OpenOrCreateDocument: return HandleOpenOrCreateDocument(message);
    case RouterMsg_CloseDocument: return HandleCloseDocument(message);
    case RouterMsg_ClosePanel: return HandleClosePanel(message);
    case RouterMsg_ReturnWindowKindForFile: return HandleReturnWindowKindForFile(message);
    case RouterMsg_PerformAutoZoom: return HandlePerformAutoZoom(message);
    case RouterMsg_PerformLoad: return HandlePerformLoad(message);
    case RouterMsg_PerformSave: return HandlePerformSave(message);
    case RouterMsg_ReturnChangedStatus: return HandleReturnChangedStatus(message);
    case RouterMsg_EnableOrDisableMenuItems: return HandleEnableOrDisableMenuItems(message);
    case RouterMsg_SaveToIniFile: return HandleSaveToIniFile(message);
    case RouterMsg_LoadFromIniFile: return HandleLoadFromIniFile(message);
    case RouterMsg_ReturnCanClose: return HandleReturnCanClose(message);
    case RouterMsg_Unlock: return HandleUnlock(message);
    case RouterMsg_RestoreServer: return HandleRestoreServer(message);
    case RouterMsg_EmergencyShutDown: return HandleEmergencyShutDown(message);
    // Commands go to the non-virtual ExecuteCommand, which picks a form and calls LaunchCommand.
    case RouterMsg_ExecuteCommand: return ExecuteCommand(message);
    default: return RouterResult_Handled;
    }
}

std::int32_t TServerModule::ExecuteCommand(HGLOBAL message) {
    std::string command, parameters;
    HWND destWindow;
    {
        RouterRecord r(message);
        if (!r.ok()) return RouterResult_CannotLock;
        // The command is trimmed and upper-cased, so " save " becomes "SAVE".
        command = UpperCase(Trim(r.ShortData()));
        parameters = r.ParameterText();
        destWindow = RouterHandle<HWND>(r.DestWindow());
    }
    std::string value;
    // Focus is asked for only when a SetFocus parameter exists and its value matches "True".
    bool focus = GetParameter(parameters, "SetFocus", &value) && SameTextTrimmed(value, "True");
    TServerDocumentForm* form = nullptr;
    // Forms are chosen in this order: the DocumentName match, then the form with the message's
    // window, then the only form if there is exactly one, then DefaultForm. The choice may stay
    // null.
    if (GetParameter(parameters, "DocumentName", &value)) {
        std::string documentName = value;
        form = FindFormByName(documentName);
        std::int32_t window = FindDocumentWindow(documentName);
        // The window is activated only when focus was asked for and the host knows a window for
        // the name.
        if (focus && window != 0) {
            HostActivateWindow(window);
            MSG m;
            while (PeekMessage(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) UpdateWindow(m.hwnd);
            HostRebuildProjectHierarchy();
        }
    }
    if (!form) form = FindFormByHandle(destWindow);
    if (!form && Forms.size() == 1) form = Forms.front().get();
    if (!form) form = DefaultForm;
    // With no form found, LaunchCommand receives null.
    return LaunchCommand(command, form, parameters) ? RouterResult_Handled : RouterResult_NotHandled;
}

// Defaults of the virtual operations.

std::string TServerModule::GetModuleName() { return "UnNamedModule"; }
void TServerModule::SaveToIniFile(const std::string&) {}
void TServerModule::LoadFromIniFile(const std::string&) {}
void TServerModule::AfterCreate() {}
std::string TServerModule::GetWindowKindForFile(const std::string&) { return std::string(); }
// With the default null form, HandleOpenOrCreateDocument answers a window value of 0.
std::unique_ptr<TServerDocumentForm> TServerModule::CreateDocumentForm(const std::string&) { return nullptr; }

// Slot k is read from byte offset 4k of the host's block: slot 0 is standard, 1 is top level, 2 is
// main instance and 3 is the document icon. Each slot gets its own image, whatever the order of
// the writes.
void TServerModule::GetDocumentImages(const std::string&, std::int32_t places[4]) {
    places[0] = RouterHandleValue(Images[imgStandard]);
    places[3] = RouterHandleValue(Images[imgDocumentIcon]);
    places[2] = RouterHandleValue(Images[imgMainInstance]);
    places[1] = RouterHandleValue(Images[imgTopLevel]);
}

// By default, no message is filtered.
bool TServerModule::FilterMessage(HGLOBAL) { return false; }

// These defaults answer not handled until an override handles the message.
std::int32_t TServerModule::HandleActivateWindow(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleReturnDocumentName(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleGetActiveWindow(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleGetPaletteHandle(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleGetDialogFontHandle(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleGetActiveWindowEditor(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleGetWindowKind(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleSetDocumentName(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleReturnDocumentCount(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleReturnDocumentDetails(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleProcessForHotkey(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleCreateNewFrameWindowForEditor(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleRebuildProjectHierarchy(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleReturnRequestedSyntaxName(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleUnlockMe(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleProcessLaunchedByClickAndHold(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleResetProcessLaunchedByClickAndHoldFlag(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::HandleUpDateForNetworkChange(HGLOBAL) { return RouterResult_NotHandled; }

// mode is the low byte of Number(0), so 0x1234 gives 0x34.
std::int32_t TServerModule::HandleEnableCommands(HGLOBAL message) {
    std::string name;
    int mode;
    {
        RouterRecord r(message);
        if (!r.ok()) return RouterResult_CannotLock;
        name = UpperCase(Trim(r.ShortData()));
        mode = r.Number(0) & 0xFF;
    }
    return EnableCommands(mode, name) ? RouterResult_Handled : RouterResult_NotHandled;
}

// Dispatch has no case for these, so they run only when called directly.
std::int32_t TServerModule::Reserved27(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::Reserved28(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::Reserved29(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::Reserved30(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::Reserved31(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::Reserved32(HGLOBAL) { return RouterResult_NotHandled; }
std::int32_t TServerModule::Reserved33(HGLOBAL) { return RouterResult_NotHandled; }

// Help and dialog messages are answered as handled, with nothing done.
std::int32_t TServerModule::HandleRunHelpTopic(HGLOBAL) { return RouterResult_Handled; }
std::int32_t TServerModule::HandleRunHelpWithCurrentTopic(HGLOBAL) { return RouterResult_Handled; }
std::int32_t TServerModule::HandleSetHelpTopic(HGLOBAL) { return RouterResult_Handled; }
std::int32_t TServerModule::HandleResetHelpTopic(HGLOBAL) { return RouterResult_Handled; }
std::int32_t TServerModule::HandleDialogStart(HGLOBAL) { return RouterResult_Handled; }
std::int32_t TServerModule::HandleDialogStop(HGLOBAL) { return RouterResult_Handled; }

// The document operations work on the form whose window the message names.
// A record that cannot be locked answers 3, never "handled".
#define WITH_FORM_RECORD(r, form)                                   \
    RouterRecord r(message);                                        \
    if (!r.ok()) return RouterResult_CannotLock;                    \
    TServerDocumentForm* form = FindFormByHandle(RouterHandle<HWND>(r.DestWindow()))

std::int32_t TServerModule::HandleReturnChildWindowCount(HGLOBAL message) {
    WITH_FORM_RECORD(r, form);
    // A window with no matching form reports 0 children.
    r.SetNumber(0, form ? form->ChildWindowCount() : 0);
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleReturnChildWindowName(HGLOBAL message) {
    WITH_FORM_RECORD(r, form);
    // Cut to one byte less than the field, leaving room for the terminator. With no form, the
    // short data is left untouched.
    if (form) r.SetShortData(form->ChildWindowName(r.Number(0)).substr(0, rtmsg::shortDataSize - 1));
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleAdjustForChangedFrame(HGLOBAL message) {
    WITH_FORM_RECORD(r, form);
    if (form) {
        int w = 0, h = 0;
        form->FrameClientSize(&w, &h);
        // The left and top of -1 are passed on as given. The size is the frame's client size plus
        // 2 on each axis, so 400 by 300 becomes 402 by 302.
        form->SetBounds(-1, -1, w + 2, h + 2);
    }
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleOpenOrCreateDocument(HGLOBAL message) {
    RouterRecord r(message);
    if (!r.ok()) return RouterResult_CannotLock;
    // Number(0) holds the host's frame window on entry. It is recorded even when no form is
    // created, and it is overwritten by the answer.
    LastFrameWindow = r.Number(0);
    std::string name = UpperCase(Trim(r.ShortData()));
    std::unique_ptr<TServerDocumentForm> form = CreateDocumentForm(name);
    if (!form) {
        // No form was created, so the host gets a window value of 0.
        r.SetNumber(0, 0);
        return RouterResult_Handled;
    }
    form->FrameWindow = RouterHandle<HWND>(r.Number(0));
    r.SetNumber(0, RouterHandleValue(form->Handle()));
    // The host names a block for the four image handles by its handle; it is
    // written only when it is a block that holds them and can be locked.
    HGLOBAL places = RouterHandle<HGLOBAL>(r.Number(1));
    // 16 bytes hold four 32-bit handles, so a smaller block, or a handle whose size reads as 0, is
    // left unwritten.
    if (GlobalSize(places) >= 16) {
        if (auto* p = static_cast<unsigned char*>(GlobalLock(places))) {
            std::int32_t images[4] = {};
            GetDocumentImages(name, images);
            for (int k = 0; k < 4; ++k)
                for (int b = 0; b < 4; ++b) p[4 * k + b] = static_cast<unsigned char>(std::uint32_t(images[k]) >> (8 * b));
            GlobalUnlock(places);
        }
    }
    // Reports the window kind in Number(5) and empties the short data in the answer.
    r.SetNumber(5, form->WindowKind());
    r.SetShortData("");
    // The raw pointer is taken before the move empties form. AfterOpen runs after the form is in
    // Forms, so lookups by window already find it.
    TServerDocumentForm* f = form.get();
    Forms.push_back(std::move(form));
    f->AfterOpen();
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleCloseDocument(HGLOBAL message) {
    WITH_FORM_RECORD(r, form);
    // An unknown window counts as closed, with nothing done.
    if (!form) return RouterResult_Handled;
    form->Hide();
    form->RemoveFromParent();
    auto it = std::find_if(Forms.begin(), Forms.end(), [form](const auto& f) { return f.get() == form; });
    // The form stays owned here until return, so DestroyHandle runs on a form that has already
    // left the list.
    std::unique_ptr<TServerDocumentForm> owned = std::move(*it);
    Forms.erase(it);
    // Clearing DefaultForm keeps ExecuteCommand from falling back to a deleted form.
    if (DefaultForm == form) DefaultForm = nullptr;
    owned->DestroyHandle();
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleClosePanel(HGLOBAL) { return RouterResult_Handled; }

std::int32_t TServerModule::HandleReturnWindowKindForFile(HGLOBAL message) {
    RouterRecord r(message);
    if (!r.ok()) return RouterResult_CannotLock;
    // The short data carries the file name in and the window kind out, cut to fit the field.
    r.SetShortData(GetWindowKindForFile(r.ShortData()).substr(0, rtmsg::shortDataSize - 1));
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandlePerformAutoZoom(HGLOBAL message) {
    WITH_FORM_RECORD(r, form);
    if (form) form->AutoZoom();
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandlePerformLoad(HGLOBAL message) {
    WITH_FORM_RECORD(r, form);
    if (form) form->Load();
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandlePerformSave(HGLOBAL message) {
    WITH_FORM_RECORD(r, form);
    if (form) {
        bool before = form->Modified;
        form->Save(r.ShortData());
        // When Number(0) is 1, the Modified flag is restored to its value before Save; any other
        // value keeps whatever Save left.
        if (r.Number(0) == 1) form->Modified = before;
    }
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleReturnChangedStatus(HGLOBAL message) {
    WITH_FORM_RECORD(r, form);
    // Answers 1 only when a form exists and is modified.
    r.SetNumber(0, form && form->Modified ? 1 : 0);
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleEnableOrDisableMenuItems(HGLOBAL message) {
    WITH_FORM_RECORD(r, form);
    // Number(0) is passed to the form as it is.
    if (form) form->EnableMenuItems(r.Number(0));
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleSaveToIniFile(HGLOBAL message) {
    RouterRecord r(message);
    if (!r.ok()) return RouterResult_CannotLock;
    SaveToIniFile(r.ShortData());
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleLoadFromIniFile(HGLOBAL message) {
    RouterRecord r(message);
    if (!r.ok()) return RouterResult_CannotLock;
    LoadFromIniFile(r.ShortData());
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleReturnCanClose(HGLOBAL message) {
    RouterRecord r(message);
    if (!r.ok()) return RouterResult_CannotLock;
    // Asks the virtual CanCloseDocument, so a subclass can decide closing for every window.
    r.SetNumber(0, CanCloseDocument(RouterHandle<HWND>(r.DestWindow())) ? 1 : 0);
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleUnlock(HGLOBAL message) {
    RouterRecord r(message);
    if (!r.ok()) return RouterResult_CannotLock;
    // The short data is split at bars: "Run|abc|xyz" gives the name "Run" and the text "abc".
    // Without a bar, the whole string is the name and the text is empty, and anything after a
    // second bar is ignored.
    std::string s = r.ShortData(), name, text;
    std::size_t bar1 = s.find('|');
    name = s.substr(0, bar1);
    if (bar1 != std::string::npos) {
        std::size_t bar2 = s.find('|', bar1 + 1);
        text = s.substr(bar1 + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar1 - 1);
    }
    std::int32_t number = r.Number(0);
    bool answerFlag = false;
    std::int32_t answerValue = 0;
    std::string answerText;
    // The flag is Number(1) being nonzero. The number is passed by value, so Number(4) echoes the
    // incoming Number(0).
    CallNamedHandler(name, text, r.Number(1) != 0, number, &answerFlag, &answerValue, &answerText);
    r.SetNumber(2, answerFlag ? 1 : 0);
    r.SetNumber(3, answerValue);
    r.SetNumber(4, number);
    // The handler's answer text is cut to fit the short-data field.
    r.SetShortData(answerText.substr(0, rtmsg::shortDataSize - 1));
    return RouterResult_Handled;
}

std::int32_t TServerModule::HandleRestoreServer(HGLOBAL) { return RouterResult_Handled; }

std::int32_t TServerModule::HandleEmergencyShutDown(HGLOBAL) {
    // Once the flag is set, RouterPresent is false, so every router wrapper answers its fixed
    // default.
    RouterSetShutdown(true);
    return RouterResult_Handled;
}

bool TServerModule::CanCloseDocument(HWND window) {
    TServerDocumentForm* form = FindFormByHandle(window);
    // A window without a form can always close; otherwise the form's CloseQuery decides.
    return form ? form->CloseQuery() : true;
}
