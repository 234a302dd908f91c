// A small ext4 file system whose file times are whole seconds (its inodes
// of 128 bytes keep no fractions), made in an image file and loop-mounted
// for a test (mounting needs root), unmounted again at the end of its scope.
#pragma once

#include <sys/mount.h>
#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class WholeSecondDisk {
public:
    explicit WholeSecondDisk(const std::filesystem::path& at) : path_(at) {
        std::filesystem::create_directories(at);
        const std::string image = at.string() + ".img";
        const std::string make = "truncate -s 4M '" + image + "' && mkfs.ext4 -q -F -I 128 '" + image +
                                 "' >/dev/null 2>&1 && mount -o loop '" + image + "' '" + at.string() +
                                 "' >/dev/null 2>&1";
        mounted_ = std::system(make.c_str()) == 0;
    }
    ~WholeSecondDisk() {
        if (mounted_ && umount2(path_.c_str(), 0) != 0) umount2(path_.c_str(), MNT_DETACH);
    }
    WholeSecondDisk(const WholeSecondDisk&) = delete;
    WholeSecondDisk& operator=(const WholeSecondDisk&) = delete;
    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return path_; }

    // Waits for the next second of the clock that stamps file times to
    // begin, so that what follows has the rest of that second.
    static void awaitNextSecond() {
        timespec now{};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        timespec left{0, 1000000000L - now.tv_nsec + 20000000L};
        if (left.tv_nsec >= 1000000000L) left = {1, left.tv_nsec - 1000000000L};
        nanosleep(&left, nullptr);
    }

private:
    std::filesystem::path path_;
    bool mounted_ = false;
};
