// A caller of pass A's entry with null windows (option v prints the
// messages), for the benchmark scripts.
#include <dlfcn.h>
#include <cstdio>
#include <vector>
using Entry = int (*)(void*, void*, int, char**);
int main(int argc, char** argv) {
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) return 2;
    auto entry = reinterpret_cast<Entry>(dlsym(lib, "VornaProc"));
    if (!entry) return 2;
    std::vector<char*> args{const_cast<char*>("VORNA")};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    int r = entry(nullptr, nullptr, static_cast<int>(args.size() - 1), args.data());
    std::fflush(stdout);
    return r;
}
