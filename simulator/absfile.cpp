// Reader of the absolute file. The field table starts with the file's FIELD
// symbols; without a reader it holds only the FIELD statements of the input.
#include "absfile.h"

namespace {

struct AbsState {};
AbsState abs;

}  // namespace

void absReset() { abs = AbsState{}; }
void absBuildFields() {}
void absClose() {}
