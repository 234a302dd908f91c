// Runs a command and writes its CPU time (user and system, to the
// millisecond) into a file; after SECONDS the command is killed and the exit
// code is 124, as timeout(1) gives. With -m the line goes on with the peak
// resident kilobytes of the command and the processes it waited for. For the
// benchmark scripts.
//   cputime [-m] SECONDS OUTFILE COMMAND [ARG...]
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
pid_t child = 0;
bool expired = false;
void onAlarm(int) {
    expired = true;
    if (child > 0) kill(child, SIGKILL);
}
}  // namespace

int main(int argc, char** argv) {
    const bool peak = argc > 1 && std::strcmp(argv[1], "-m") == 0;
    if (peak) {
        --argc;
        ++argv;
    }
    if (argc < 4) {
        std::fprintf(stderr, "usage: cputime [-m] SECONDS OUTFILE COMMAND [ARG...]\n");
        return 2;
    }
    child = fork();
    if (child < 0) return 2;
    if (child == 0) {
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    signal(SIGALRM, onAlarm);
    alarm(unsigned(std::atoi(argv[1])));
    int status = 0;
    rusage use{};
    while (wait4(child, &status, 0, &use) < 0) {
    }
    alarm(0);
    const double cpu = double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                       double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
    if (FILE* f = std::fopen(argv[2], "w")) {
        if (peak)
            std::fprintf(f, "%.3f %ld\n", cpu, use.ru_maxrss);
        else
            std::fprintf(f, "%.3f\n", cpu);
        std::fclose(f);
    }
    if (expired) return 124;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
