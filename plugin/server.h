// The server module: the base of a plug-in module of the host. It binds the
// router, registers under its name, and turns each message the router brings
// into a call of one of its virtual operations.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "message.h"

// What the document operations expect of a document server's forms. No form
// of this kind is part of the backup plug-in; a document server supplies it.
class TServerDocumentForm {
public:
    virtual ~TServerDocumentForm() = default;

    virtual HWND Handle() const = 0;
    HWND FrameWindow = nullptr;  // the form's frame window in the host
    int Level = 0;               // depth in the host's document tree
    bool Modified = false;
    std::string DocumentName;  // as the host last named it

    virtual void SetBounds(int left, int top, int width, int height) = 0;
    virtual void Save(const std::string& format) = 0;
    virtual void Load() = 0;
    virtual void AutoZoom() = 0;
    virtual std::int32_t WindowKind() = 0;
    virtual std::int32_t ChildWindowCount() = 0;
    virtual std::string ChildWindowName(std::int32_t index) = 0;
    virtual void AfterOpen() = 0;
    virtual void EnableMenuItems(std::int32_t value) = 0;
    // The client size of the frame window.
    virtual void FrameClientSize(int* width, int* height) = 0;
    virtual bool CloseQuery() { return true; }
    // Closing: hidden, taken from its parent, its window destroyed.
    virtual void Hide() = 0;
    virtual void RemoveFromParent() = 0;
    virtual void DestroyHandle() = 0;
};

// A handler called by name through RouterMsg_Unlock.
class TNamedHandler {
public:
    explicit TNamedHandler(std::string name) : Name(std::move(name)) {}
    virtual ~TNamedHandler() = default;
    std::string Name;
    virtual void Call(const std::string& text, bool flag, std::int32_t number, bool* answerFlag,
                      std::int32_t* answerValue, std::string* answerText) = 0;
};

class TServerModule {
public:
    TServerModule() = default;
    virtual ~TServerModule();
    TServerModule(const TServerModule&) = delete;
    TServerModule& operator=(const TServerModule&) = delete;

    // Makes a module of class M and runs its creation (binding, registering,
    // images, lists, AfterCreate), so that M's overrides take part in it.
    template <class M>
    static std::unique_ptr<M> Create() {
        auto m = std::make_unique<M>();
        m->Construct();
        return m;
    }

    std::int32_t ModuleId = 0;
    std::vector<std::unique_ptr<TServerDocumentForm>> Forms;
    HGLOBAL Images[5] = {};  // standard, top level, main instance bitmaps; document, module icons
    std::vector<std::unique_ptr<TNamedHandler>> Handlers;
    TServerDocumentForm* DefaultForm = nullptr;
    std::int32_t LastFrameWindow = 0;

    void Register();
    void DeRegister();
    HGLOBAL CreateMessage();
    std::int32_t RequestNumber(std::int32_t message, std::int32_t destModule, const std::string& text,
                               std::int32_t number, std::int32_t destWindow);
    std::string RequestText(std::int32_t message, std::int32_t destModule, const std::string& text,
                            std::int32_t number, std::int32_t destWindow);
    TServerDocumentForm* FindFormByHandle(HWND window);
    TServerDocumentForm* FindFormByFileName(const std::string& fileName, int mode);
    TServerDocumentForm* FindFormByName(const std::string& fileName);
    void CallNamedHandler(const std::string& name, const std::string& text, bool flag, std::int32_t number,
                          bool* answerFlag, std::int32_t* answerValue, std::string* answerText);
    std::int32_t Dispatch(HGLOBAL message);
    std::int32_t ExecuteCommand(HGLOBAL message);

    virtual std::string GetModuleName();
    virtual void SaveToIniFile(const std::string& fileName);
    virtual void LoadFromIniFile(const std::string& fileName);
    virtual void AfterCreate();
    virtual std::string GetWindowKindForFile(const std::string& fileName);
    virtual std::unique_ptr<TServerDocumentForm> CreateDocumentForm(const std::string& name);
    // places[k] is the handle at byte offset 4k of the host's block.
    virtual void GetDocumentImages(const std::string& name, std::int32_t places[4]);
    virtual bool FilterMessage(HGLOBAL message);
    virtual std::int32_t HandleActivateWindow(HGLOBAL message);
    virtual std::int32_t HandleReturnDocumentName(HGLOBAL message);
    virtual std::int32_t HandleGetActiveWindow(HGLOBAL message);
    virtual std::int32_t HandleGetPaletteHandle(HGLOBAL message);
    virtual std::int32_t HandleGetDialogFontHandle(HGLOBAL message);
    virtual std::int32_t HandleGetActiveWindowEditor(HGLOBAL message);
    virtual std::int32_t HandleGetWindowKind(HGLOBAL message);
    virtual std::int32_t HandleSetDocumentName(HGLOBAL message);
    virtual std::int32_t HandleReturnDocumentCount(HGLOBAL message);
    virtual std::int32_t HandleReturnDocumentDetails(HGLOBAL message);
    virtual std::int32_t HandleProcessForHotkey(HGLOBAL message);
    virtual std::int32_t HandleCreateNewFrameWindowForEditor(HGLOBAL message);
    virtual std::int32_t HandleRebuildProjectHierarchy(HGLOBAL message);
    virtual std::int32_t HandleReturnRequestedSyntaxName(HGLOBAL message);
    virtual std::int32_t HandleUnlockMe(HGLOBAL message);
    virtual std::int32_t HandleProcessLaunchedByClickAndHold(HGLOBAL message);
    virtual std::int32_t HandleResetProcessLaunchedByClickAndHoldFlag(HGLOBAL message);
    virtual std::int32_t HandleUpDateForNetworkChange(HGLOBAL message);
    virtual std::int32_t HandleEnableCommands(HGLOBAL message);
    virtual std::int32_t Reserved27(HGLOBAL message);
    virtual std::int32_t Reserved28(HGLOBAL message);
    virtual std::int32_t Reserved29(HGLOBAL message);
    virtual std::int32_t Reserved30(HGLOBAL message);
    virtual std::int32_t Reserved31(HGLOBAL message);
    virtual std::int32_t Reserved32(HGLOBAL message);
    virtual std::int32_t Reserved33(HGLOBAL message);
    virtual std::int32_t HandleRunHelpTopic(HGLOBAL message);
    virtual std::int32_t HandleRunHelpWithCurrentTopic(HGLOBAL message);
    virtual std::int32_t HandleSetHelpTopic(HGLOBAL message);
    virtual std::int32_t HandleResetHelpTopic(HGLOBAL message);
    virtual std::int32_t HandleDialogStart(HGLOBAL message);
    virtual std::int32_t HandleDialogStop(HGLOBAL message);
    virtual std::int32_t HandleReturnChildWindowCount(HGLOBAL message);
    virtual std::int32_t HandleReturnChildWindowName(HGLOBAL message);
    virtual std::int32_t HandleAdjustForChangedFrame(HGLOBAL message);
    virtual std::int32_t HandleOpenOrCreateDocument(HGLOBAL message);
    virtual std::int32_t HandleCloseDocument(HGLOBAL message);
    virtual std::int32_t HandleClosePanel(HGLOBAL message);
    virtual std::int32_t HandleReturnWindowKindForFile(HGLOBAL message);
    virtual std::int32_t HandlePerformAutoZoom(HGLOBAL message);
    virtual std::int32_t HandlePerformLoad(HGLOBAL message);
    virtual std::int32_t HandlePerformSave(HGLOBAL message);
    virtual std::int32_t HandleReturnChangedStatus(HGLOBAL message);
    virtual std::int32_t HandleEnableOrDisableMenuItems(HGLOBAL message);
    virtual std::int32_t HandleSaveToIniFile(HGLOBAL message);
    virtual std::int32_t HandleLoadFromIniFile(HGLOBAL message);
    virtual std::int32_t HandleReturnCanClose(HGLOBAL message);
    virtual std::int32_t HandleUnlock(HGLOBAL message);
    virtual std::int32_t HandleRestoreServer(HGLOBAL message);
    virtual std::int32_t HandleEmergencyShutDown(HGLOBAL message);
    virtual bool CanCloseDocument(HWND window);

private:
    void Construct();
    bool isServerModule_ = false;
};

// The plug-in's one server module (null before its creation and after its end).
TServerModule* ServerModule();
// The callback registered with the router: dispatches to the server module.
std::int32_t RouterCallback(HGLOBAL message);
