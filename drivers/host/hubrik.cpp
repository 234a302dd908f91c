// A small stand-in of the host application for a person: it loads the router
// and the backup plug-in from its own folder, keeps the documents named on
// its command line open, and runs the plug-in's timer, so that the settings
// can be opened and the backups watched as they are made.
//
//   hubrik [--settings DIR] [--speed N] [DOCUMENT...]
//
// --settings puts Hubrik98.ini into DIR; --speed N lets a minute pass in
// 60/N seconds.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "fakehost.h"
#include "ini.h"
#include "timer.h"

namespace {

// The steady clock, sped up.
class FastClock : public TimerClock {
public:
    explicit FastClock(std::uint64_t speed) : speed_(speed), start_(steady()) {}
    std::uint64_t NowMs() override { return (steady() - start_) * speed_; }
    std::uint64_t speed() const { return speed_; }

private:
    static std::uint64_t steady() {
        using namespace std::chrono;
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    std::uint64_t speed_, start_;
};

std::string programFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string p(path, static_cast<std::size_t>(n));
    return p.substr(0, p.find_last_of('/'));
}

void menu() {
    std::printf("\nHubrik: [s] Brimstow settings  [o] open a document  [l] list documents  [q] quit\n> ");
    std::fflush(stdout);
}

bool readLine(std::string* line) {
    line->clear();
    char c;
    ssize_t n;
    while ((n = read(STDIN_FILENO, &c, 1)) == 1 && c != '\n') *line += c;
    return n == 1 || !line->empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t speed = 1;
    std::vector<std::string> documents;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--settings" && i + 1 < argc) {
            SetIniDirectory(argv[++i]);
        } else if (a == "--speed" && i + 1 < argc) {
            speed = std::max<long long>(1, std::atoll(argv[++i]));
        } else if (a == "--help" || a == "-h") {
            std::printf("usage: hubrik [--settings DIR] [--speed N] [DOCUMENT...]\n");
            return 0;
        } else {
            documents.push_back(std::filesystem::absolute(a).string());
        }
    }
    FastClock clock(speed);
    SetTimerClock(&clock);
    std::printf("Hubrik stand-in; settings in %s\n", IniFilePath("Hubrik98.ini").c_str());

    const std::string tools = programFolder();
    FakeHost host(tools);
    if (!host.HasRouter()) std::printf("Hubrik: no router in %s; the plug-in will have no effect\n", tools.c_str());
    host.onSave = [](const HostDocument& d) { std::printf("\nHubrik: saved %s\n", d.name.c_str()); };
    for (const std::string& d : documents) host.OpenDocument(d);
    if (!host.LoadPlugin(tools + "/brimstow.so")) {
        std::fprintf(stderr, "Hubrik: cannot load %s/brimstow.so\n", tools.c_str());
        return 1;
    }
    menu();
    for (;;) {
        std::int64_t due = NextTimerDueIn();
        int wait = due < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(due / static_cast<std::int64_t>(speed) + 1, INT_MAX));
        struct pollfd in = {STDIN_FILENO, POLLIN, 0};
        int r = poll(&in, 1, wait);
        if (r == 0) {
            PumpMessages();
            FireDueTimers();
            continue;
        }
        std::string line;
        if (!readLine(&line) || line == "q") break;
        if (line == "s") {
            std::int32_t result = host.ExecuteCommand("Brimstow", "SetBrimstow").result;
            if (result != 0) std::printf("Hubrik: SetBrimstow answered %d\n", result);
        } else if (line == "o") {
            std::printf("Document file: ");
            std::fflush(stdout);
            std::string path;
            if (readLine(&path) && !path.empty()) host.OpenDocument(std::filesystem::absolute(path).string());
        } else if (line == "l") {
            for (const HostDocument& d : host.Documents()) std::printf("  %s\n", d.name.c_str());
        }
        menu();
    }
    host.UnloadPlugin();
    SetTimerClock(nullptr);
    return 0;
}
