// Macros of the vectors section: MACRO notes where its body begins and
// skips it, CALL moves the input there with its arguments, MEND moves it
// back behind the CALL.
#pragma once

#include <cstdint>
#include <string>

void macReset();
void macClear();  // ORDER forgets every macro and call

// One argument of a call: its words joined, and its code: VALUE, NUMBER
// (only digits), or the quote it was given in (25 or 26).
struct MacroArg {
    std::string text;
    int code = 0;
};

// Inside a macro call: the argument that stands for the name when it is a
// parameter of the innermost call's macro, else none.
const MacroArg* macArgument(const char* name);
int macCallDepth();
