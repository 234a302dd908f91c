// Pass M's messages: the numbered texts (codes 2 and 10 are in the table
// though nothing raises them) and the internal codes of the minimizer.
#include "messages.h"

#include "errors.h"

const char* const vmMessages[] = {
    "program error:  ",
    "could not open:  ",
    "could not execute program:  ",
    "invalid file:  ",
    "out of memory:  ",
    "disk write error:  ",
    "",
    "invalid library interface ",
    "bad library file:  ",
    "device not in library:  ",
    "design too complex for this minimization level ",
    "disk read error, unexpected end of file:  ",
};
const int vmMessageCount = sizeof vmMessages / sizeof vmMessages[0];

namespace {

const VmInternal internals[] = {
    {1002, "", true},  // the write-back parser is given no row text
    {1003, "", true},  // a multiple-valued variable of negative size
    {1004, "", true},  // the unate split finds no variable to split
    {1005, "", true},  // the largest-cube search over an empty list
    {1006, "", true},  // the cube structure has no full cube
    {1007, "", true},  // the PLA has no on-set cover after reading
    {1008, "", true},  // unravelling one cube gives too many cubes
    {1009, "verification", true},
    {1010, "", true},  // expand meets an off-set cube inside the cube
    {1011, "", true},  // an empty row of a covering table
    {1012, "", true},  // a row of the covering table left uncovered
    {1013, "", true},  // no column of positive weight
    {1014, "", true},
    {1015, "", true},
    {1016, "", true},
    {1017, "", true},  // a row text ends inside its input part
    {1018, "", true},  // ... inside a multiple-valued part
    {1019, "", true},  // ... inside its output part
    {1020, "", true},  // a character its part does not allow
    {1021, "unknown minimization level", true},
    {1024, "", false},  // 1024 to 1031: the consistency report after a failed verification
    {1025, "", false},
    {1026, "", false},
    {1027, "", false},
    {1028, "", false},
    {1029, "", false},
    {1030, "", false},
    {1031, "", false},
    {1032, "", false},  // a verification failure
    {1033, "", false},
    {1034, "", true},  // the library open routine answered with no known result
};

}  // namespace

const VmInternal* vmFindInternal(int code) {
    for (const VmInternal& i : internals)
        if (i.code == code) return &i;
    return nullptr;
}

void vmInternal(int code) {
    const VmInternal* i = vmFindInternal(code);
    const char* text = i ? i->text : "";
    if (!i || i->fatal) errFatal(code, text);
    errReport(code, text);
}
