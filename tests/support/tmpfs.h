// A small tmpfs mounted for a test (mounting needs root), unmounted again at
// the end of its scope, and filled on demand so that writes onto it fail as
// on a full disk.
#pragma once

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "testfiles.h"

class Tmpfs {
public:
    explicit Tmpfs(const std::filesystem::path& at) : path_(at) {
        std::filesystem::create_directories(at);
        mounted_ = mount("tmpfs", at.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") == 0;
    }
    ~Tmpfs() {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return path_; }

    // Fills the disk with the file "fill", then frees pages of 4096 bytes
    // for what should still fit.
    void fill(int pagesLeft = 0) const {
        const std::filesystem::path fill = path_ / "fill";
        FILE* f = std::fopen(fill.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::setvbuf(f, nullptr, _IONBF, 0);
        const std::string block(4096, '\0');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
        }
        while (std::fputc(0, f) != EOF) {
        }
        std::fclose(f);
        const uintmax_t pages = (std::filesystem::file_size(fill) + 4095) / 4096;
        if (pagesLeft > 0)
            std::filesystem::resize_file(fill, pages > uintmax_t(pagesLeft) ? (pages - pagesLeft) * 4096 : 0);
    }

    // Every file on it but "fill", with its bytes.
    std::map<std::string, std::string> contents() const {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            if (e.path().filename() != "fill") out[e.path().filename().string()] = readFile(e.path());
        return out;
    }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};
