// What the fuzz targets of the passes share: the device library named by
// VORN_FUZZ_LIBRARY, a work directory of their own, each input written as
// a file there, and the entry called with the slots its driver fills.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "window.h"

// VORN_FUZZ_LIBRARY, else vorn.dl; absolute when the file is there.
inline std::string fuzzLibraryPath() {
    const char* lib = std::getenv("VORN_FUZZ_LIBRARY");
    std::string path = lib ? lib : "vorn.dl";
    if (std::filesystem::exists(path)) path = std::filesystem::absolute(path).string();
    return path;
}

// A directory of the temporary directory named by the prefix and the
// process, made the current directory and removed at exit (a crash leaves
// it, with the input that crashed).
inline std::string fuzzWorkDir(const std::string& prefix) {
    namespace fs = std::filesystem;
    static std::string made;
    made = (fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()))).string();
    fs::create_directories(made);
    fs::current_path(made);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(made, ec);
    });
    return made;
}

inline void fuzzWriteFile(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string fuzzReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entry without windows, the slots as argv and their count as argc.
inline int fuzzCallEntry(int (*entry)(HWND, HWND, int, char**), std::vector<std::string> slots) {
    std::vector<char*> argv;
    for (auto& s : slots) argv.push_back(s.data());
    argv.push_back(nullptr);
    return entry(nullptr, nullptr, static_cast<int>(slots.size()), argv.data());
}
