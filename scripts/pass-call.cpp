// A caller of one pass entry with null windows (option v prints the
// messages), for the benchmark scripts: the argument vector is TITLE and the
// slots that follow it, as the compile driver hands them on.
//   pass-call LIBRARY ENTRY TITLE SLOT...
#include <dlfcn.h>

#include <cstdio>
#include <vector>

using Entry = int (*)(void*, void*, int, char**);

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: pass-call LIBRARY ENTRY TITLE SLOT...\n");
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 2;
    auto entry = reinterpret_cast<Entry>(dlsym(lib, argv[2]));
    if (!entry) return 2;
    std::vector<char*> args(argv + 3, argv + argc);
    args.push_back(nullptr);
    const int r = entry(nullptr, nullptr, static_cast<int>(args.size() - 1), args.data());
    std::fflush(stdout);
    return r;
}
