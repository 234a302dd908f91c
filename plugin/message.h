// The router's message record: a wire format shared with the host and its
// router, kept in a global memory block. This module owns the layout: every
// field is read and written byte by byte at its offset, within the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "globalmem.h"
#include "window.h"

namespace rtmsg {

constexpr std::size_t offMessageID = 4;
constexpr std::size_t offSourceWindow = 8;
constexpr std::size_t offSourceModule = 12;
constexpr std::size_t offSourceMachine = 16;
constexpr std::size_t offSourceWorkGroup = 33;
constexpr std::size_t offSourceTCPIP = 50;
constexpr std::size_t offDestWindow = 54;
constexpr std::size_t offDestModule = 58;
constexpr std::size_t offDestMachine = 62;
constexpr std::size_t offDestWorkGroup = 79;
constexpr std::size_t offDestTCPIP = 96;
constexpr std::size_t offNumberData = 128;
constexpr std::size_t offShortData = 212;
constexpr std::size_t offParameterText = 469;

constexpr std::size_t nameSize = 17;        // MachineName, WorkGroupName
constexpr std::size_t shortDataSize = 257;  // ShortData with its terminator
constexpr int numberDataCount = 21;         // entries 128 .. 208
constexpr std::size_t parameterTextSize = 64000;
// A record as the router makes it, and the least a record must hold to be
// read (every fixed field and the terminator of an empty ParameterText).
constexpr std::size_t recordSize = offParameterText + parameterTextSize;
constexpr std::size_t recordMinSize = offParameterText + 1;

}  // namespace rtmsg

// Addresses: values of the destination's ModuleHandle.
constexpr std::int32_t RouterAddress_All = 0xFFFC;
constexpr std::int32_t RouterAddress_AllNetwork = 0xFFFD;
constexpr std::int32_t RouterAddress_AllLocal = 0xFFFE;
constexpr std::int32_t RouterAddress_Router = 0xFFFF;
// The destination window of a message about no window.
constexpr std::int32_t RouterNoWindow = 0xFFFF;

// Result codes of a handled message.
constexpr std::int32_t RouterResult_Handled = 0;
constexpr std::int32_t RouterResult_CannotLock = 3;
constexpr std::int32_t RouterResult_Filtered = 4;
constexpr std::int32_t RouterResult_NotHandled = 6;

// Message numbers the plug-in, the router and the host act on.
enum RouterMessageId : std::int32_t {
    RouterMsg_ReturnDocumentName = 1000,
    RouterMsg_SetDocumentName = 1010,
    RouterMsg_RebuildProjectHierarchy = 1020,
    RouterMsg_ActivateWindow = 1030,
    RouterMsg_GetActiveWindow = 1035,
    RouterMsg_ReturnRequestedSyntaxName = 1040,
    RouterMsg_UnlockMe = 1050,
    RouterMsg_ProcessLaunchedByClickAndHold = 1060,
    RouterMsg_ResetProcessLaunchedByClickAndHoldFlag = 1070,
    RouterMsg_GetPaletteHandle = 1075,
    RouterMsg_GetWindowKind = 1080,
    RouterMsg_StatusBarSetState_Default = 1100,
    RouterMsg_SetStatusBox = 1120,
    RouterMsg_GetStatusBox = 1130,
    RouterMsg_ReturnDocumentCount = 1300,
    RouterMsg_ReturnDocumentDetails = 1310,
    RouterMsg_CreateNewFrameWindowForEditor = 1350,
    RouterMsg_RunHelpTopic = 1440,
    RouterMsg_GetDialogFontHandle = 1450,
    RouterMsg_GetActiveWindowEditor = 1460,
    RouterMsg_RunHelpWithCurrentTopic = 1470,
    RouterMsg_SetHelpTopic = 1480,
    RouterMsg_ResetHelpTopic = 1490,
    RouterMsg_DialogStart = 1500,
    RouterMsg_DialogStop = 1510,
    RouterMsg_ProcessForHotkey = 1520,
    RouterMsg_OpenOrCreateDocument = 2000,
    RouterMsg_CloseDocument = 2005,
    RouterMsg_ReturnChildWindowCount = 2010,
    RouterMsg_ReturnChildWindowName = 2020,
    RouterMsg_AdjustForChangedFrame = 2030,
    RouterMsg_ExecuteCommand = 2040,
    RouterMsg_ReturnWindowKindForFile = 2050,
    RouterMsg_PerformAutoZoom = 2060,
    RouterMsg_PerformSave = 2070,
    RouterMsg_PerformLoad = 2075,
    RouterMsg_ReturnChangedStatus = 2080,
    RouterMsg_EnableOrDisableMenuItems = 2090,
    RouterMsg_SaveToIniFile = 2100,
    RouterMsg_LoadFromIniFile = 2110,
    RouterMsg_ReturnCanClose = 2120,
    RouterMsg_Unlock = 2130,
    RouterMsg_ClosePanel = 2135,
    RouterMsg_RestoreServer = 2140,
    RouterMsg_EmergencyShutDown = 2150,
    RouterMsg_ReturnModuleCount = 4010,
    RouterMsg_ReturnModuleNameByIndex = 4020,
    RouterMsg_ReturnModuleHandleByIndex = 4030,
    RouterMsg_UpDateForNetworkChange = 4200,
    RouterMsg_EnableCommands = 4210,  // has no name of its own
};

// The name of a message number or an address; "Unknown Message" otherwise.
const char* RouterMessageName(std::int32_t id);

// A locked message record. Every accessor stays inside the block: a read past
// its end gives 0 or "", a write that does not fit is refused (false) and
// leaves the record as it was.
class RouterRecord {
public:
    explicit RouterRecord(HGLOBAL message);
    ~RouterRecord();
    RouterRecord(const RouterRecord&) = delete;
    RouterRecord& operator=(const RouterRecord&) = delete;

    // Locked, and large enough to hold every fixed field.
    bool ok() const { return data_ != nullptr && size_ >= rtmsg::recordMinSize; }
    std::size_t size() const { return size_; }

    std::int32_t Get32(std::size_t offset) const;
    bool Set32(std::size_t offset, std::int32_t value);
    // A zero-terminated text in a field of fieldSize bytes (to the block's end
    // when fieldSize is 0).
    std::string GetText(std::size_t offset, std::size_t fieldSize) const;
    bool SetText(std::size_t offset, std::size_t fieldSize, const std::string& text);

    std::int32_t MessageID() const { return Get32(rtmsg::offMessageID); }
    bool SetMessageID(std::int32_t v) { return Set32(rtmsg::offMessageID, v); }
    std::int32_t SourceModule() const { return Get32(rtmsg::offSourceModule); }
    bool SetSourceModule(std::int32_t v) { return Set32(rtmsg::offSourceModule, v); }
    std::int32_t SourceWindow() const { return Get32(rtmsg::offSourceWindow); }
    bool SetSourceWindow(std::int32_t v) { return Set32(rtmsg::offSourceWindow, v); }
    std::int32_t DestWindow() const { return Get32(rtmsg::offDestWindow); }
    bool SetDestWindow(std::int32_t v) { return Set32(rtmsg::offDestWindow, v); }
    std::int32_t DestModule() const { return Get32(rtmsg::offDestModule); }
    bool SetDestModule(std::int32_t v) { return Set32(rtmsg::offDestModule, v); }
    // NumberData entry 0 .. 20; 0 for any other entry.
    std::int32_t Number(int entry) const;
    bool SetNumber(int entry, std::int32_t value);
    std::string ShortData() const { return GetText(rtmsg::offShortData, rtmsg::shortDataSize); }
    bool SetShortData(const std::string& t) { return SetText(rtmsg::offShortData, rtmsg::shortDataSize, t); }
    std::string ParameterText() const { return GetText(rtmsg::offParameterText, 0); }
    bool SetParameterText(const std::string& t) { return SetText(rtmsg::offParameterText, 0, t); }

private:
    HGLOBAL handle_;
    unsigned char* data_;
    std::size_t size_;
};

// Window and memory handles travel in the record as 32-bit numbers.
std::int32_t RouterHandleValue(const void* handle);
template <class H>
H RouterHandle(std::int32_t value) {
    return reinterpret_cast<H>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value)));
}

// Prints every field of a record (a debugging aid).
void DumpRouterMessage(FILE* out, HGLOBAL message);

// The router's entry points as its library exports them, and the callback a
// module registers: it takes a message handle and answers a result code.
using RouterCallbackProc = std::int32_t (*)(HGLOBAL message);
using Router_Initialize_t = void (*)();
using Router_SendMessage_t = std::int32_t (*)(HGLOBAL message);
using Router_PostMessage_t = std::int32_t (*)(HGLOBAL message);
using Router_CreateMessage_t = HGLOBAL (*)(std::int32_t reserved, std::int32_t sourceModule, std::int32_t flags);
using Router_DestroyMessage_t = std::int32_t (*)(HGLOBAL message);
using Router_RegisterModule_t = std::int32_t (*)(const char* name, RouterCallbackProc callback, void* instance);
using Router_DeRegisterModule_t = std::int32_t (*)(std::int32_t module);
using Router_GetNextMessageFromQueue_t = HGLOBAL (*)(std::int32_t module);
using Router_GetModuleHandleFromModuleName_t = std::int32_t (*)(const char* name);
using Router_SetClientMainWindowHandle_t = void (*)(HWND window);
using Router_GetClientMainWindowHandle_t = HWND (*)();
