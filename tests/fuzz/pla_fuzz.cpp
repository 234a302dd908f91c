// Fuzz target of the Berkeley PLA seam: every input is a PLA text, read into
// the minimizer's core with its off-set derived, and F written back. A bad
// text is refused with a message or ends in the row parser's internal error,
// never read past.
#include <cstdint>
#include <string>

#include "cubes/cubes.h"
#include "cubes/memnodes.h"
#include "output.h"
#include "pass.h"
#include "loop/plafile.h"

namespace {
const char* const messages[] = {"program error:  ", "", "", "", "out of memory:  "};
}  // namespace

PassInfo thePass = {PassKind::M, "vm", messages, 5, 4, 0, "FUZZ", nullptr, nullptr, nullptr};
int passMain(int, char**) { return 0; }
void passReset() {}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wpSetMode(1);
    memInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    // The off-set of a cover can have exponentially many cubes; short texts
    // keep it within the time of one run.
    try {
        if (Pla* pla = plaReadText(text, size <= 600, &error)) plaWriteText(pla);
    } catch (const PassFatal&) {
    }
    memFreeAll();
    cubeReset();
    return 0;
}
