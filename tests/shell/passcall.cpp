// Calls a pass entry from outside, with null windows, as any program may:
//   passcall LIBRARY ENTRY ARG1 ... ARG8
// With option v in the option letters the pass prints on standard output.
#include <dlfcn.h>

#include <cstdio>
#include <vector>

using Entry = int (*)(void*, void*, int, char**);

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: passcall LIBRARY ENTRY ARG...\n");
        return 2;
    }
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "passcall: %s\n", dlerror());
        return 2;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(lib, argv[2]));
    if (!entry) {
        std::fprintf(stderr, "passcall: no entry %s\n", argv[2]);
        return 2;
    }
    std::vector<char*> args{argv[2]};
    for (int i = 3; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    int r = entry(nullptr, nullptr, static_cast<int>(args.size() - 1), args.data());
    std::fflush(stdout);
    std::printf("result %d\n", r);
    // The library stays loaded to the end, as it would in a driver's process.
    return 0;
}
