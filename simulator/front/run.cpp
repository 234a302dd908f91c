// The options of a run, the build switch and the names of the run's files.
#include "run.h"

#include "callouts.h"
#include "paths.h"

namespace {

struct RunState {
    uint16_t options = 0;
    std::string source, dir, base;
};
RunState run;

}  // namespace

// Not part of the reset: each entry sets it before the frame runs.
bool simVirtualBuild = false;

uint16_t simOptions() { return run.options; }
bool simOption(SimOption o) { return (run.options & o) != 0; }
void simSetOption(SimOption o) { run.options = static_cast<uint16_t>(run.options | o); }
void simClearOption(SimOption o) { run.options = static_cast<uint16_t>(run.options & ~o); }
void simSelectBuild(bool isVirtual) { simVirtualBuild = isVirtual; }

void simSplitSource(const char* sourcePath) {
    run.source = sourcePath ? sourcePath : "";
    pathSplit(run.source, &run.dir, &run.base, nullptr);
}

// The base is split off once: naming it again would cut it at a ':' or a
// leading '.' that belong to the name (cnt:v2.pld).
std::string simFileName(const char* ext) { return run.dir + run.base + ext; }

std::string simCompiledName(const char* ext) { return pathMakeName(pathDirPart(run.source), run.source, ext); }

std::string simCompiledName(const std::string& name, const char* ext) {
    return pathMakeName(pathDirPart(run.source), name, ext);
}
const std::string& simDirectory() { return run.dir; }
const std::string& simBaseName() { return run.base; }

void simResetRun() { run = RunState{}; }

namespace {
SimCallouts callouts{};
}

void simSetCallouts(const SimCallouts& to) { callouts = to; }
const SimCallouts& simCallouts() { return callouts; }
