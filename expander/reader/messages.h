// Pass B's message texts and its reporters that name a symbol entry: the
// name with its extension, and for some the pin or node number.
#pragma once

#include <cstdint>

#include "errors.h"
#include "termframe.h"

constexpr int vbMessageCount = 39;
extern const char* const vbMessages[vbMessageCount];

// Codes of pass B's messages.
enum VbCode {
    vbCodeOpen = 1, vbCodeInvalidFile = 3, vbCodeParens = 4, vbCodeInterface = 6, vbCodeBadLibrary = 7,
    vbCodeNoDevice = 8, vbCodeRedeclared = 9, vbCodeInvalidOutput = 10, vbCodeUnknownExt = 11,
    vbCodeInvalidUsage = 12, vbCodeOutputUsage = 13, vbCodeInvalidInput = 14, vbCodeNotSupported = 15,
    vbCodeNoExpression = 16, vbCodeOutOfMemory = 17, vbCodeMissingFlipFlop = 18, vbCodeDeMorgan = 19,
    vbCodeBankMix = 20, vbCodeNoExprAllowed = 21, vbCodeDiskWrite = 23, vbCodeNoNode = 24,
    vbCodeExcluded = 25, vbCodeDiskRead = 26, vbCodeOutputPin = 27, vbCodeSharedControl = 29,
    vbCodeNotPolarity = 30, vbCodeOneUse = 31, vbCodeRegisterEnable = 32, vbCodeReservedPin = 33,
    vbCodeReadBackMode = 34, vbCodeReservedName = 35, vbCodeEnableOnly = 36, vbCodeNoMode = 37,
    vbCodeDrivenPin = 38,
};

// What a mode device lacks where its part has it, told after messages 11,
// 12, 14 and 38: {mode} the mode, {what} the pin or extension, {part} the
// part's device, which chooses the mode the design needs.
enum VbRemark { vbRemarkColumn, vbRemarkReadBack, vbRemarkExtension, vbRemarkDriven, vbRemarkCount };
extern const char* const vbModeRemarks[vbRemarkCount];

// Counted errors naming a symbol ("name.ext", or the name alone when the
// extension is empty or begins with a blank); ...Pin adds "pin/node %d ".
void errReportSymbol(int code, const SymbolEntry& symbol);
void errReportSymbolPin(int code, const SymbolEntry& symbol);
// A warning naming a symbol; not counted.
void errWarnSymbol(int code, const SymbolEntry& symbol);

// While it lives, messages name this source line in the file(line) form:
// the line of an equation or a declaration, for a message given before the
// equations are read (0: none); the line before it comes back after it.
class MessageLine {
public:
    explicit MessageLine(int32_t line) : before_(errLine()) { errSetLine(line); }
    ~MessageLine() { errSetLine(before_); }
    MessageLine(const MessageLine&) = delete;
    MessageLine& operator=(const MessageLine&) = delete;

private:
    int before_;
};
