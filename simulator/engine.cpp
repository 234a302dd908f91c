// The simulation engine. Until the absolute-file reader and the macrocell
// model exist, a run loads no design and a vector changes nothing.
#include "engine.h"

namespace {

struct EngineState {};
EngineState eng;

}  // namespace

void engReset() { eng = EngineState{}; }
void engLoadModel() {}
void engInitModel() {}
void engStep() {}
