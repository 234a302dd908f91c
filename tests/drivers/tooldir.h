// Test helpers: a temporary tool directory filled with copies of built
// libraries, the current directory kept and put back, an environment
// variable set for a scope.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempToolDir {
public:
    TempToolDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "vorntoolsXXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl + "/";
    }
    ~TempToolDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempToolDir(const TempToolDir&) = delete;
    TempToolDir& operator=(const TempToolDir&) = delete;

    // Ends in '/'.
    const std::string& path() const { return path_; }
    std::string operator+(const std::string& name) const { return path_ + name; }

    // Copies a built file in, under its own name or as another.
    void add(const std::string& built, std::string as = "") {
        if (as.empty()) as = std::filesystem::path(built).filename().string();
        std::filesystem::copy_file(built, path_ + as, std::filesystem::copy_options::overwrite_existing);
    }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + name, std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path_ + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool has(const std::string& name) const { return std::filesystem::exists(path_ + name); }
    void remove(const std::string& name) const { std::filesystem::remove(path_ + name); }
    // Names of the files whose name begins with prefix, sorted.
    std::vector<std::string> files(const std::string& prefix = "") const {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(path_)) {
            std::string n = e.path().filename().string();
            if (n.compare(0, prefix.size(), prefix) == 0) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

class KeepCurrentDir {
public:
    KeepCurrentDir() : dir_(std::filesystem::current_path()) {}
    ~KeepCurrentDir() { std::filesystem::current_path(dir_); }

private:
    std::filesystem::path dir_;
};

class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// The temporary files of the compiler passes left in a directory.
inline std::vector<std::string> tempFiles(const TempToolDir& dir) {
    std::vector<std::string> left;
    for (const char* kind : {"VA", "VB", "VM", "VC"})
        for (const std::string& n : dir.files(kind)) left.push_back(n);
    return left;
}
