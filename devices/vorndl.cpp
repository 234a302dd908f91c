// vorndl: builds a device library file from device descriptions, prints a
// library file back as text, and lists the fields a description can set.
//   vorndl build -o OUT.dl FILE...   (nothing is written when a file is wrong)
//   vorndl dump FILE.dl
//   vorndl fields
// It reads libraries through the passes' own reader, so it carries the pass
// frame's minimum: a pass record and empty main and reset routines.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "image.h"
#include "pass.h"

namespace {
const char* const messages[] = {"program error:  ", "out of memory:  "};
}

PassInfo thePass = {PassKind::A, "dl", messages, 2, 1, 0, "VORNDL", nullptr, nullptr, nullptr};
int passMain(int, char**) { return 0; }
void passReset() {}

namespace {

int usage() {
    std::fprintf(stderr, "usage: vorndl build -o OUT.dl FILE...\n       vorndl dump FILE.dl\n       vorndl fields\n");
    return 2;
}

// Whether two names lead to one file (through links, "." or "..").
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    const auto ca = std::filesystem::weakly_canonical(a, ec);
    if (ec) return false;
    const auto cb = std::filesystem::weakly_canonical(b, ec);
    return !ec && ca == cb;
}

int build(int argc, char** argv) {
    std::string out;
    std::vector<std::string> files;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            out = argv[++i];
        else
            files.push_back(argv[i]);
    }
    if (out.empty() || files.empty()) return usage();
    for (const auto& f : files)
        if (sameFile(out, f)) {
            std::fprintf(stderr, "vorndl: the output %s is the description %s; nothing was written\n", out.c_str(),
                         f.c_str());
            return 1;
        }
    DescLibrary lib;
    std::vector<uint8_t> bytes;
    std::string error;
    bool ok = true;
    for (const auto& f : files) ok = ok && descParseFile(f, lib, error);
    ok = ok && descResolve(lib, error) && imgBuild(lib, bytes, error) && imgWrite(out, bytes, error);
    if (!ok) {
        std::fprintf(stderr, "vorndl: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    try {
        if (std::strcmp(argv[1], "build") == 0) return build(argc - 2, argv + 2);
        if (std::strcmp(argv[1], "dump") == 0 && argc == 3) return imgDump(argv[2], stdout);
        if (std::strcmp(argv[1], "fields") == 0 && argc == 2) {
            imgFields(stdout);
            return 0;
        }
    } catch (const PassFatal&) {
        return 1;
    }
    return usage();
}
