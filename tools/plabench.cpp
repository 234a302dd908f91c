// plabench: runs the minimizer's level-4 core over Berkeley PLA files and
// prints, per file, its size before and after, the literal count and the CPU
// time; the verification of the result is timed apart. Two controls of the
// same operators: "part", the loop the compiler runs, and "loop", which
// measures the cost after every step and goes on while it falls.
//   plabench [--loop part|loop] [--out DIR] FILE...
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "errors.h"
#include "cubes/memnodes.h"
#include "loop/minimize.h"
#include "loop/minloop.h"
#include "output.h"
#include "pass.h"
#include "loop/plafile.h"
#include "loop/verify.h"

namespace {
const char* const benchMessages[] = {"program error:  ", "could not open:  ", "", "", "out of memory:  "};
}

PassInfo thePass = {PassKind::M, "vm", benchMessages, 5, 4, 0, "PLABENCH", nullptr, nullptr, nullptr};
int passMain(int, char**) { return 0; }
void passReset() {}

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One file; false when it could not be read or the result failed.
bool runFile(const std::string& path, bool measured, const std::string& outDir) {
    errReset();
    errProgressStart();
    memInit();
    cubeReset();
    minResetRun();
    bool ok = true;
    try {
        std::string error;
        PlaFileInfo info;
        const double t0 = cpuSeconds();
        Pla* pla = plaReadPath(path, true, &error, &info);
        if (!pla) {
            std::printf("%s\tskipped\t%s\n", baseName(path).c_str(), error.c_str());
            memFreeAll();
            return true;
        }
        const double tRead = cpuSeconds();
        const CoverCost in = coverCost(pla->F);
        Cover* Fold = coverSave(pla->F);
        pla->F = measured ? espressoLoopMeasured(pla->F, pla->D, pla->R) : espressoLoop(pla->F, pla->D, pla->R);
        const double tMin = cpuSeconds();
        const bool failed = verify(pla->F, Fold, pla->D);
        const double tVerify = cpuSeconds();
        const CoverCost out = coverCost(pla->F);
        std::printf("%s\t%d\t%d\t%d\t%d\t%d\t%.3f\t%.3f\t%.3f\t%s\n", baseName(path).c_str(), info.inputs, info.outputs,
                    in.cubes, out.cubes, out.inLits + out.outLits, tMin - tRead, tRead - t0, tVerify - tMin,
                    failed ? "FAILED" : "ok");
        ok = !failed;
        if (!outDir.empty()) {
            std::ofstream f(outDir + "/" + baseName(path), std::ios::binary);
            std::string text = plaWriteText(pla);
            // The result is an on-set only.
            const size_t e = text.find(".p ");
            if (e != std::string::npos) text.insert(e, ".type f\n");
            f << text;
        }
    } catch (const PassFatal&) {
        std::printf("%s\tfatal\n", baseName(path).c_str());
        ok = false;
    }
    memFreeAll();
    cubeReset();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    bool measured = false;
    std::string outDir;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--loop") && i + 1 < argc) {
            const std::string kind = argv[++i];
            if (kind != "part" && kind != "loop") {
                std::fprintf(stderr, "plabench: --loop takes part or loop\n");
                return 2;
            }
            measured = kind == "loop";
        } else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
            outDir = argv[++i];
        } else if (argv[i][0] == '-') {
            std::fprintf(stderr, "usage: plabench [--loop part|loop] [--out DIR] FILE...\n");
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: plabench [--loop part|loop] [--out DIR] FILE...\n");
        return 2;
    }
    wpSetMode(1);
    std::printf("name\tinputs\toutputs\tcubes_in\tcubes_out\tliterals\tcpu_s\tread_s\tverify_s\tcheck\n");
    bool ok = true;
    for (const std::string& f : files) ok = runFile(f, measured, outDir) && ok;
    return ok ? 0 : 1;
}
