// The pass description the directly linked modules report through: pass B's
// message forms with the texts these tests reach.
#include "pass.h"

namespace {
const char* const texts[] = {
    "program  error:  ", "could not open:  ", "", "", "missing or mismatched parentheses:  ", "", "", "", "", "",
    "invalid output:  ", "", "", "invalid output extension or usage:  ", "invalid input:  ", "", "",
    "out of memory:  ", "", "", "", "", "", "disk write error:  ", "",
    "output mutually excluded by previous output:  ", "", "Invalid output pin: ",
};
}  // namespace

PassInfo thePass{PassKind::B, "vb", texts, int(sizeof texts / sizeof texts[0]), 17, -1, "VORNB", nullptr, nullptr, nullptr};
int passMain(int, char**) { return 0; }
void passReset() {}
