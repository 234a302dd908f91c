// runfit.$$$: line one names the fitter kind, the device (its alias when it
// has one), the fitter program and its processing text; the items after it
// follow the device's FitterArgRecords in table order.
#include "fitcmd.h"

#include <cstring>

#include "errors.h"
#include "files.h"
#include "road/messages.h"
#include "road/outfile.h"

void fitWriteCommandFile(const WriterView& v) {
    const DeviceRecord& device = v.device();
    FILE* f = fileOpen(fitCommandFile, "wt");
    if (!f) errFatal(vcmsg::couldNotOpen, fitCommandFile);
    const GeneralRecord& g = device.general;
    const std::string& name = g.alias.empty() ? v.sec.part : g.alias;
    std::fprintf(f, "%u ", unsigned(g.fpga));
    std::fprintf(f, "%s ", name.c_str());
    std::fprintf(f, "%s ", g.fitter.empty() ? "." : g.fitter.c_str());
    std::fprintf(f, "%s ", g.proc.empty() ? "~" : g.proc.c_str());
    std::fprintf(f, "\n");
    const char* tools = v.toolDir.c_str();
    const std::string base = v.besideSource("");
    for (const FitterArgRecord& a : device.fitterArgs) {
        bool more = true;
        switch (a.kind) {
        case 1: std::fprintf(f, " %s%s", base.c_str(), ".pla"); break;
        case 2: std::fprintf(f, " %s%s", base.c_str(), a.text.c_str()); break;
        case 3: std::fprintf(f, " %s%s", base.c_str(), ".jed"); break;
        case 4: std::fprintf(f, " %s", name.c_str()); break;
        case 5: std::fprintf(f, " %s", a.text.c_str()); break;
        case 6: std::fprintf(f, " %s", tools); break;
        default: more = false; break;
        }
        if (!more) break;
    }
    outCloseStream(f, fitCommandFile);
}
