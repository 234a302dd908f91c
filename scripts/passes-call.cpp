// Passes A, B and M through their entries with null windows, as the compile
// driver calls them, on DESIGN in its own directory, for the benchmark
// scripts: the intermediate files stay there (VM023456 and VC023456 among
// them). Pass A gets option m with the level given, pass M the options given.
//   passes-call TOOLDIR LIBRARY DESIGN LEVEL MOPTIONS
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

using Entry = int (*)(void*, void*, int, char**);

namespace {

int call(const std::string& lib, const char* name, std::vector<std::string> slots) {
    void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return 2;
    auto entry = reinterpret_cast<Entry>(dlsym(handle, name));
    if (!entry) return 2;
    std::vector<char*> args;
    for (std::string& s : slots) args.push_back(s.data());
    args.push_back(nullptr);
    const int r = entry(nullptr, nullptr, int(args.size() - 1), args.data());
    std::fflush(stdout);
    dlclose(handle);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: passes-call TOOLDIR LIBRARY DESIGN LEVEL MOPTIONS\n");
        return 2;
    }
    const std::string tools = argv[1], library = argv[2], design = argv[3];
    const std::string dir = design.substr(0, design.find_last_of('/') + 1);
    const std::string level = std::string("m") + argv[4];
    // Pass A turns the job id 123456 into 023456, the id of the later passes.
    auto slots = [&](const char* title, const std::string& id, const std::string& options) {
        return std::vector<std::string>{title, dir, library, id, "&", design, options, "serial", "0"};
    };
    if (int r = call(tools + "/vorna3.so", "VornaProc", slots("VORNA", "123456", "v" + level))) return r;
    if (int r = call(tools + "/vornb3.so", "VornbProc", slots("VORNB", "023456", "v"))) return r;
    return call(tools + "/vornm3.so", "VornmProc", slots("VORNM", "023456", std::string("v") + argv[5]));
}
