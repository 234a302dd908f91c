// The message texts of pass B. Codes of 1000 and above print entry 0 with
// their own number; codes 2 and 22 are kept but never raised.
#include "messages.h"

#include <string>

#include "errors.h"

// Indexed by message code, so entry k must stay the text of the VbCode whose value is k;
// vbMessageCount sizes the array, and a new code needs both the count raised and its entry placed
// at its own index.
const char* const vbMessages[vbMessageCount] = {
    /*  0 */ "program  error:  ",
    /*  1 */ "could not open:  ",
    /*  2 */ "could not execute program:  ",
    /*  3 */ "invalid file:  ",
    /*  4 */ "missing or mismatched parentheses:  ",
    /*  5 */ "",
    /*  6 */ "invalid library interface",
    /*  7 */ "bad library file:  ",
    /*  8 */ "device not in library:  ",
    /*  9 */ "redeclared:  ",
    /* 10 */ "invalid output:  ",
    /* 11 */ "unknown extension:  ",
    /* 12 */ "invalid usage:  ",
    /* 13 */ "invalid output extension or usage:  ",
    /* 14 */ "invalid input:  ",
    /* 15 */ "device not yet fully supported:  ",
    /* 16 */ "no expression assigned to:  ",
    /* 17 */ "out of memory:  ",
    /* 18 */ "missing flip-flop expression for:  ",
    /* 19 */ "DeMorgan's theorem invoked for:  ",
    /* 20 */ "invalid mix of banked outputs:  ",
    /* 21 */ "no expression allowed for:  ",
    /* 22 */ "conflicting input architectures:  ",
    /* 23 */ "disk write error:  ",
    /* 24 */ "output defined for node which does not exist:  ",
    /* 25 */ "output mutually excluded by previous output:  ",
    /* 26 */ "disk read error, unexpected end of file:  ",
    /* 27 */ "Invalid output pin: ",
    /* 28 */ "excessive number of product terms:  ",
    /* 29 */ "register reset or preset by another register's equation:  ",
    /* 30 */ "polarity chosen by the NOT of the equation, power-up and reset levels follow it:  ",
    /* 31 */ "a register and a combinational output on one pin, whose cell is one or the other:  ",
    /* 32 */ "output enable written for a register, which the device's /OE pin enables:  ",
    /* 33 */ "clock or /OE pin of the registers in registered mode, which no equation reads:  ",
    /* 34 */ "output read back only in registered mode, whose clock or /OE pin the design reads:  ",
    /* 35 */ "pin keeps its role in registered mode, whatever the design calls it:  ",
    /* 36 */ "output enabled without an expression, the pin drives the level of an empty sum:  ",
    /* 37 */ "needs that no mode of the part meets at once:  ",
    /* 38 */ "pin declared and not written, which the part drives:  ",
};

// Indexed by VbRemark, so the order here must follow that enum (column, read-back, extension,
// driven), and vbRemarkCount sizes it; the read-back remark has no {what} placeholder.
const char* const vbModeRemarks[vbRemarkCount] = {
    /* column    */ "{mode} has no column for pin {what}; {part} chooses a mode that reads it",
    /* read-back */ "{mode} reads no output back; {part} chooses a mode that does",
    /* extension */ "{mode} has no .{what}; {part} chooses a mode that has it",
    /* driven    */ "{mode} has no input on pin {what}; {part} chooses a mode that leaves it one",
};

// Counted through the name-and-extension overload, which builds the symbol text itself.
void errReportSymbol(int code, const SymbolEntry& symbol) { errReportSymbol(code, symbol.name, symbol.ext); }

void errReportSymbolPin(int code, const SymbolEntry& symbol) {
    // The pin is set before the report so this one message carries the symbol's pin or node
    // number.
    errSetPin(symbol.pin);
    errReportSymbol(code, symbol.name, symbol.ext);
    // -1 clears the pin again, so later reports made without a pin do not inherit this symbol's
    // number.
    errSetPin(-1);
}

void errWarnSymbol(int code, const SymbolEntry& symbol) {
    // The temporary string from errSymbolText lives until the end of this full expression, so its
    // c_str() stays valid for the whole errWarn call.
    errWarn(code, errSymbolText(symbol.name, symbol.ext).c_str());
}
