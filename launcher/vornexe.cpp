// vornexe: started with six parameters (mode, tool directory and four texts
// for the driver), shows the status dialog and runs the job. Drawn in the
// terminal when there is one, else headless.
#include <unistd.h>

#include <cstdio>

#include "vornstat.h"

int main(int argc, char** argv) {
    std::vector<std::string> commandLine(argv + 1, argv + argc);
    const bool terminal = terminalAvailable();
    auto view = terminal ? makeTerminalView(STDIN_FILENO, stdout) : makeHeadlessView(stdout, stderr);
    const int status = vornExeMain(commandLine, *view, stdout);
    if (!terminal && !vornExeKnownCommandLine(commandLine)) std::fprintf(stderr, "%s\n", vornExeUsage);
    return status;
}
