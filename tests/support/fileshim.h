// Every rename, link and unlink of the test program, the pass libraries'
// too, passes here first and then goes on to the real call: a test can
// watch or refuse one, or end the process at it, and make link() fail as
// on a file system without hard links (EPERM). Include it in one source
// file of a test program only.
#pragma once

#include <dlfcn.h>

#include <cerrno>
#include <functional>

namespace fileshim {

// Called before each call with its names (unlink: to is null); true
// refuses the call (EIO). Empty: every call goes on.
inline std::function<bool(const char* from, const char* to)> onRename, onUnlink;
inline bool noHardLinks = false;

template <typename Call>
Call real(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace fileshim

extern "C" int rename(const char* from, const char* to) {
    if (fileshim::onRename && fileshim::onRename(from, to)) {
        errno = EIO;
        return -1;
    }
    static const auto call = fileshim::real<int (*)(const char*, const char*)>("rename");
    return call(from, to);
}

extern "C" int link(const char* from, const char* to) {
    if (fileshim::noHardLinks) {
        errno = EPERM;
        return -1;
    }
    static const auto call = fileshim::real<int (*)(const char*, const char*)>("link");
    return call(from, to);
}

extern "C" int unlink(const char* name) {
    if (fileshim::onUnlink && fileshim::onUnlink(name, nullptr)) {
        errno = EIO;
        return -1;
    }
    static const auto call = fileshim::real<int (*)(const char*)>("unlink");
    return call(name);
}
