// vornexe: started with six parameters (mode, tool directory and four texts
// for the driver), shows the status dialog and runs the job. Drawn in the
// terminal when there is one, else headless.
#include <unistd.h>

#include "vornstat.h"

int main(int argc, char** argv) {
    std::vector<std::string> commandLine(argv + 1, argv + argc);
    auto view = terminalAvailable() ? makeTerminalView(STDIN_FILENO, stdout) : makeHeadlessView(stdout, stderr);
    return vornExeMain(commandLine, *view, stdout);
}
