// Files for tests: a temporary directory removed with everything in it,
// whole files read and written as bytes, and outputs compared with their
// expected files.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "brimstow-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Compares got with the expected file at path; with VORN_WRITE_EXPECTED set
// the file is written from got instead (and the comparison then holds).
inline void expectFile(const std::string& got, const std::filesystem::path& path) {
    if (std::getenv("VORN_WRITE_EXPECTED")) writeFile(path, got);
    EXPECT_EQ(got, readFile(path)) << path.string();
}

// The text with every CR LF line end made LF.
inline std::string lfLines(std::string text) {
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// Names of the entries of dir whose name begins with prefix, sorted.
inline std::vector<std::string> filesStartingWith(const std::filesystem::path& dir, const std::string& prefix) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.compare(0, prefix.size(), prefix) == 0) names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
}
