// The message texts of pass C. Codes of 1000 and above print entry 0 with
// their own number.
#include "messages.h"

#include <string>

#include "errors.h"

// Indexed directly by the code, from 0 to 26, so an entry cannot be moved or dropped without
// renumbering the vcmsg constants in messages.h that name it.
const char* const vcMessages[vcMessageCount] = {
    /*  0 */ "program error:  ",
    /*  1 */ "could not open:  ",
    /*  2 */ "invalid file:  ",
    /*  3 */ "",
    /*  4 */ "invalid library interface",
    /*  5 */ "bad library file:  ",
    /*  6 */ "excessive number of product terms:  ",
    /*  7 */ "invalid download format:  ",
    /*  8 */ "pin can not be used as input:  ",
    /*  9 */ "header name undefined, using no_name",
    /* 10 */ "disk write error:  ",
    /* 11 */ "out of memory:  ",
    /* 12 */ "disk read error, unexpected end of file:  ",
    /* 13 */ "conflicting usage of pinnode:  ",
    /* 14 */ "unknown extension encountered:  ",
    /* 15 */ "invalid local feedback ",
    /* 16 */ "exceeded number of expander product terms",
    /* 17 */ "global feedback in local product term: ",
    /* 18 */ "couldn't find XILINX symbol: ",
    /* 19 */ "couldn't map Vorn symbol to XILINX symbol: ",
    /* 20 */ "couldn't find Vorn macro symbol: ",
    /* 21 */ "Error found in OED file  ",
    /* 22 */ "unsupported extension: ",
    /* 23 */ "incorrect number of variables in DECLARE statement: ",
    /* 24 */ "too many XOR gates defined for output: ",
    /* 25 */ "feature not supported by this device: ",
    /* 26 */ "JEDEC file of another design:  ",
};

// Passes only the entry's name and extension on; joining them into name or name.ext is left to
// errReportSymbol.
void vcReportSymbol(int code, const SymbolEntry& symbol) { errReportSymbol(code, symbol.name, symbol.ext); }

void vcReportTerms(const SymbolEntry& symbol, int needs, int holds) {
    // The symbol part comes from errSymbolText, so it follows the same name or name.ext rule as
    // vcReportSymbol; the code is error 6 whatever the caller.
    const std::string text = errSymbolText(symbol.name, symbol.ext) + ": " + std::to_string(needs) +
                             " terms, its cell takes " + std::to_string(holds) + " at most";
    errReport(vcmsg::tooManyTerms, text.c_str());
}

void vcReportTwoArrayTerms(const SymbolEntry& symbol, const int needs[2], const int holds[2]) {
    // Index 0 is the first array: needs {5, 3} against holds {4, 4} gives "y: 5 and 3 terms, its
    // cell's two arrays take 4 and 4 at most".
    const std::string text = errSymbolText(symbol.name, symbol.ext) + ": " + std::to_string(needs[0]) + " and " +
                             std::to_string(needs[1]) + " terms, its cell's two arrays take " +
                             std::to_string(holds[0]) + " and " + std::to_string(holds[1]) + " at most";
    errReport(vcmsg::tooManyTerms, text.c_str());
}

void vcReportRange(int code, const SymbolEntry& from, const SymbolEntry& to) {
    // Both entries are passed on as name and extension pairs, the from entry first.
    errReportPair(code, from.name, from.ext, to.name, to.ext);
}
