// The launcher run as a user runs it: vornexe in a directory of its own,
// its output and exit code read back, and a copy of the built tool
// directory so that the intermediate files of a run stay in the test's own
// directory. TOOLS_DIR (the built tool directory) and VORNEXE are given by
// the test's build.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

// The output (standard output and error) and exit code of a shell command
// run in dir, with no standard input.
inline std::pair<std::string, int> runShell(const std::filesystem::path& dir, const std::string& command) {
    const std::string line = "cd '" + dir.string() + "' && " + command + " </dev/null 2>&1";
    FILE* p = popen(line.c_str(), "r");
    if (!p) return {"popen failed", -1};
    std::string out;
    char buf[512];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = pclose(p);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The program's output and exit code, run in dir with the argument text
// args (quoted as the shell takes it).
inline std::pair<std::string, int> runVornexe(const std::filesystem::path& dir, const std::string& args) {
    return runShell(dir, "'" VORNEXE "' " + args);
}

inline std::filesystem::path copyToolDir(const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    const fs::path tools = dir / "tools";
    fs::create_directories(tools);
    for (const char* file : {"vornk3.so", "kestk.so", "vorna3.so", "vornb3.so", "vornm3.so", "vornc3.so", "kesta3.so",
                             "pirla3.so", "vorn.dl", "declare.def"})
        fs::copy_file(fs::path(TOOLS_DIR) / file, tools / file);
    return tools;
}
