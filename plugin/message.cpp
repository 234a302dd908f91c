// Message record accessors, the message-name table and the record dump.
#include "message.h"

#include <cstring>

namespace {

// One entry of the name table below: a message number or address and its printable name.
struct MessageName {
    std::int32_t id;
    const char* name;
};

// The table also names messages outside RouterMessageId and the four router addresses, so
// RouterMessageName serves both; RouterMsg_EnableCommands (4210) has no entry and prints as
// "Unknown Message".
const MessageName messageNames[] = {
    {1000, "RouterMsg_ReturnDocumentName"},
    {1010, "RouterMsg_SetDocumentName"},
    {1020, "RouterMsg_RebuildProjectHierarchy"},
    {1030, "RouterMsg_ActivateWindow"},
    {1035, "RouterMsg_GetActiveWindow"},
    {1040, "RouterMsg_ReturnRequestedSyntaxName"},
    {1050, "RouterMsg_UnlockMe"},
    {1060, "RouterMsg_ProcessLaunchedByClickAndHold"},
    {1070, "RouterMsg_ResetProcessLaunchedByClickAndHoldFlag"},
    {1075, "RouterMsg_GetPaletteHandle"},
    {1080, "RouterMsg_GetWindowKind"},
    {1100, "RouterMsg_StatusBarSetState_Default"},
    {1120, "RouterMsg_SetStatusBox"},
    {1130, "RouterMsg_GetStatusBox"},
    {1200, "RouterMsg_ResetPercent"},
    {1210, "RouterMsg_UpdatePercent"},
    {1220, "RouterMsg_UpdatePercentByNumber"},
    {1230, "RouterMsg_InitPercent"},
    {1300, "RouterMsg_ReturnDocumentCount"},
    {1310, "RouterMsg_ReturnDocumentDetails"},
    {1350, "RouterMsg_CreateNewFrameWindowForEditor"},
    {1400, "RouterMsg_MenuItemCheck"},
    {1410, "RouterMsg_MenuItemUnCheck"},
    {1420, "RouterMsg_MenuItemGray"},
    {1430, "RouterMsg_MenuItemUnGray"},
    {1440, "RouterMsg_RunHelpTopic"},
    {1450, "RouterMsg_GetDialogFontHandle"},
    {1460, "RouterMsg_GetActiveWindowEditor"},
    {1470, "RouterMsg_RunHelpWithCurrentTopic"},
    {1480, "RouterMsg_SetHelpTopic"},
    {1490, "RouterMsg_ResetHelpTopic"},
    {1500, "RouterMsg_DialogStart"},
    {1510, "RouterMsg_DialogStop"},
    {1520, "RouterMsg_ProcessForHotkey"},
    {2000, "RouterMsg_OpenOrCreateDocument"},
    {2005, "RouterMsg_CloseDocument"},
    {2010, "RouterMsg_ReturnChildWindowCount"},
    {2020, "RouterMsg_ReturnChildWindowName"},
    {2030, "RouterMsg_AdjustForChangedFrame"},
    {2040, "RouterMsg_ExecuteCommand"},
    {2050, "RouterMsg_ReturnWindowKindForFile"},
    {2060, "RouterMsg_PerformAutoZoom"},
    {2070, "RouterMsg_PerformSave"},
    {2075, "RouterMsg_PerformLoad"},
    {2080, "RouterMsg_ReturnChangedStatus"},
    {2090, "RouterMsg_EnableOrDisableMenuItems"},
    {2100, "RouterMsg_SaveToIniFile"},
    {2110, "RouterMsg_LoadFromIniFile"},
    {2120, "RouterMsg_ReturnCanClose"},
    {2130, "RouterMsg_Unlock"},
    {2135, "RouterMsg_ClosePanel"},
    {2140, "RouterMsg_RestoreServer"},
    {2150, "RouterMsg_EmergencyShutDown"},
    {3100, "RouteMsg_ApplLogon"},
    {3101, "RouteMsg_ApplLogoff"},
    {3102, "RouteMsg_Announce"},
    {3103, "RouteMsg_ServerStatus"},
    {3120, "RouteMsg_OpenFile"},
    {3121, "RouteMsg_CloseFile"},
    {3122, "RouteMsg_RenameFile"},
    {3140, "RouteMsg_CommandStarted"},
    {3141, "RouteMsg_CommandFinished"},
    {3160, "RouteMsg_Idle"},
    {3161, "RouteMsg_Mail"},
    {3200, "RouteMsg_ChatCall"},
    {3201, "RouteMsg_ChatAnswer"},
    {3202, "RouteMsg_ChatHangUp"},
    {3203, "RouteMsg_ChatData"},
    {3220, "RouteMsg_ForceLoadClient"},
    {4010, "RouterMsg_ReturnModuleCount"},
    {4020, "RouterMsg_ReturnModuleNameByIndex"},
    {4030, "RouterMsg_ReturnModuleHandleByIndex"},
    {4032, "RouterMsg_ReturnWorkGroupUserCount"},
    {4034, "RouterMsg_ReturnWorkGroupUserInformation"},
    {4040, "RouterMsg_InitiateChat"},
    {4050, "RouterMsg_SendMail"},
    {4055, "RouterMsg_DisplayUserInfo"},
    {4060, "RouterMsg_SendFileOpenToWorkGroup"},
    {4070, "RouterMsg_SendFileCloseToWorkGroup"},
    {4080, "RouterMsg_SendFileRenameToWorkGroup"},
    {4090, "RouterMsg_SendCommandStartedToWorkGroup"},
    {4100, "RouterMsg_SendCommandFinishedToWorkGroup"},
    {4110, "RouterMsg_SendForceLoadClient"},
    {4200, "RouterMsg_UpDateForNetworkChange"},
    {0xFFFC, "RouterAddress_All"},
    {0xFFFD, "RouterAddress_AllNetwork"},
    {0xFFFE, "RouterAddress_AllLocal"},
    {0xFFFF, "RouterAddress_Router"},
};

}  // namespace

// A linear search that answers the first entry with that id.
const char* RouterMessageName(std::int32_t id) {
    for (const MessageName& m : messageNames)
        if (m.id == id) return m.name;
    return "Unknown Message";
}

// size_ stays 0 when the lock fails, so every bounds check below refuses each access to an
// unlocked record.
RouterRecord::RouterRecord(HGLOBAL message)
    : handle_(message), data_(static_cast<unsigned char*>(GlobalLock(message))), size_(0) {
    if (data_) size_ = GlobalSize(message);
}

// Unlocks only what the constructor locked; copying is deleted, so each lock is undone exactly
// once.
RouterRecord::~RouterRecord() {
    if (data_) GlobalUnlock(handle_);
}

std::int32_t RouterRecord::Get32(std::size_t offset) const {
    // Testing offset > size_ before size_ - offset avoids the overflow that offset + 4 could
    // cause; e.g. with size_ 470 and offset 468 only 2 bytes remain, so the answer is 0.
    if (!data_ || offset > size_ || size_ - offset < 4) return 0;
    // Assembles the bytes little-endian one at a time, so fields at unaligned offsets such as 33
    // or 50 read the same on any host byte order.
    std::uint32_t v = std::uint32_t(data_[offset]) | std::uint32_t(data_[offset + 1]) << 8 |
                      std::uint32_t(data_[offset + 2]) << 16 | std::uint32_t(data_[offset + 3]) << 24;
    return static_cast<std::int32_t>(v);
}

bool RouterRecord::Set32(std::size_t offset, std::int32_t value) {
    if (!data_ || offset > size_ || size_ - offset < 4) return false;
    auto v = static_cast<std::uint32_t>(value);
    // Stores the low byte first, the same order Get32 reads.
    for (int i = 0; i < 4; ++i) data_[offset + i] = static_cast<unsigned char>(v >> (8 * i));
    return true;
}

std::string RouterRecord::GetText(std::size_t offset, std::size_t fieldSize) const {
    if (!data_ || offset >= size_) return std::string();
    std::size_t room = size_ - offset;
    // A fieldSize of 0, or one larger than what is left, reads to the block's end; e.g. ShortData
    // at 212 with 257 bytes scans those 257 bytes for a zero.
    if (fieldSize != 0 && fieldSize < room) room = fieldSize;
    const unsigned char* start = data_ + offset;
    const void* end = std::memchr(start, 0, room);
    // With no zero inside the field, the whole field is returned as the text.
    std::size_t n = end ? static_cast<std::size_t>(static_cast<const unsigned char*>(end) - start) : room;
    return std::string(reinterpret_cast<const char*>(start), n);
}

bool RouterRecord::SetText(std::size_t offset, std::size_t fieldSize, const std::string& text) {
    if (!data_ || offset >= size_) return false;
    std::size_t room = size_ - offset;
    if (fieldSize != 0 && fieldSize < room) room = fieldSize;
    // The text must leave one byte for its terminator, so ShortData takes at most 256 characters;
    // a refused text writes nothing.
    if (text.size() >= room) return false;
    std::memcpy(data_ + offset, text.data(), text.size());
    data_[offset + text.size()] = 0;
    return true;
}

std::int32_t RouterRecord::Number(int entry) const {
    if (entry < 0 || entry >= rtmsg::numberDataCount) return 0;
    // Entries lie 4 bytes apart from offset 128, so entry 20 is at 128 + 80 = 208.
    return Get32(rtmsg::offNumberData + 4 * static_cast<std::size_t>(entry));
}

bool RouterRecord::SetNumber(int entry, std::int32_t value) {
    if (entry < 0 || entry >= rtmsg::numberDataCount) return false;
    return Set32(rtmsg::offNumberData + 4 * static_cast<std::size_t>(entry), value);
}

// Keeps only the low 32 bits of the handle; RouterHandle zero-extends such a value back to a
// handle type.
std::int32_t RouterHandleValue(const void* handle) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle)));
}

void DumpRouterMessage(FILE* out, HGLOBAL message) {
    RouterRecord r(message);
    // ok() also fails for a locked block smaller than recordMinSize, so a short record is reported
    // the same way.
    if (!r.ok()) {
        std::fprintf(out, "(record cannot be locked)\n");
        return;
    }
    std::fprintf(out, "Message ID               : %d %s\n", r.MessageID(), RouterMessageName(r.MessageID()));
    std::fprintf(out, "ShortData                : %s\n", r.ShortData().c_str());
    std::fprintf(out, "NumberData               : %d %d %d %d\n", r.Number(0), r.Number(1), r.Number(2), r.Number(4));
    // The source and destination offsets are grouped so one loop prints both sides with the same
    // labels.
    struct Side {
        const char* label;
        std::size_t window, module, machine, workGroup, tcpip;
    };
    const Side sides[] = {
        {"Source     ", rtmsg::offSourceWindow, rtmsg::offSourceModule, rtmsg::offSourceMachine,
         rtmsg::offSourceWorkGroup, rtmsg::offSourceTCPIP},
        {"Destination", rtmsg::offDestWindow, rtmsg::offDestModule, rtmsg::offDestMachine, rtmsg::offDestWorkGroup,
         rtmsg::offDestTCPIP},
    };
    for (const Side& s : sides) {
        std::fprintf(out, "%s.WindowHandle :%d\n", s.label, r.Get32(s.window));
        std::fprintf(out, "%s.ModuleHandle :%d\n", s.label, r.Get32(s.module));
        // Machine and work-group names are read within their 17-byte fields, so an unterminated
        // name cannot run into the next field.
        std::fprintf(out, "%s.MachineName  :%s\n", s.label, r.GetText(s.machine, rtmsg::nameSize).c_str());
        std::fprintf(out, "%s.WorkGroupName:%s\n", s.label, r.GetText(s.workGroup, rtmsg::nameSize).c_str());
        std::fprintf(out, "%s.TCPIP        :%d\n", s.label, r.Get32(s.tcpip));
    }
}
