// Stand-in of the host's message router: modules register under a name with
// a callback; a message record sent to a module id reaches that module's
// callback, one sent to the router's address is answered here, and one sent
// to a broadcast address reaches every other module. One process, one
// thread: there is no network, so the network addresses reach local modules.
#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "message.h"

namespace {

struct Module {
    std::int32_t id;
    std::string name;
    RouterCallbackProc callback;
    void* instance;
    std::deque<HGLOBAL> queue;  // posted messages
};

struct Router {
    std::vector<Module> modules;  // in registration order
    std::int32_t nextId = 1;
    HWND clientMainWindow = nullptr;
};

Router& router() {
    static Router r;
    return r;
}

Module* findModule(std::int32_t id) {
    for (Module& m : router().modules)
        if (m.id == id) return &m;
    return nullptr;
}

bool sameName(const std::string& a, const char* b) {
    std::string bs(b);
    if (a.size() != bs.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(bs[i])))
            return false;
    return true;
}

// The router's own answers: the module list by count and index.
std::int32_t answerAsRouter(RouterRecord& r) {
    const auto& mods = router().modules;
    std::int32_t index = r.Number(0);
    bool inRange = index >= 0 && static_cast<std::size_t>(index) < mods.size();
    switch (r.MessageID()) {
    case RouterMsg_ReturnModuleCount:
        r.SetNumber(0, static_cast<std::int32_t>(mods.size()));
        return RouterResult_Handled;
    case RouterMsg_ReturnModuleNameByIndex:
        r.SetShortData(inRange ? mods[index].name : std::string());
        return RouterResult_Handled;
    case RouterMsg_ReturnModuleHandleByIndex:
        r.SetNumber(0, inRange ? mods[index].id : 0);
        return RouterResult_Handled;
    default:
        return RouterResult_NotHandled;
    }
}

std::int32_t deliver(std::int32_t id, HGLOBAL message) {
    Module* m = findModule(id);
    if (!m || !m->callback) return RouterResult_NotHandled;
    return m->callback(message);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void Router_Initialize() {}

__attribute__((visibility("default"))) HGLOBAL Router_CreateMessage(std::int32_t, std::int32_t sourceModule,
                                                                     std::int32_t) {
    HGLOBAL h = GlobalAlloc(GHND, rtmsg::recordSize);
    RouterRecord r(h);
    r.SetSourceModule(sourceModule);
    return h;
}

__attribute__((visibility("default"))) std::int32_t Router_DestroyMessage(HGLOBAL message) {
    return GlobalFree(message) == nullptr ? 1 : 0;
}

// The receiver's result code: 3 when the record cannot be read, 6 when no
// module takes it.
__attribute__((visibility("default"))) std::int32_t Router_SendMessage(HGLOBAL message) {
    std::int32_t dest, source;
    {
        RouterRecord r(message);
        if (!r.ok()) return RouterResult_CannotLock;
        dest = r.DestModule();
        source = r.SourceModule();
        if (dest == RouterAddress_Router) return answerAsRouter(r);
    }
    if (dest == RouterAddress_All || dest == RouterAddress_AllNetwork || dest == RouterAddress_AllLocal) {
        std::vector<std::int32_t> ids;
        for (const Module& m : router().modules)
            if (m.id != source) ids.push_back(m.id);
        std::int32_t result = RouterResult_NotHandled;
        for (std::int32_t id : ids)
            if (deliver(id, message) == RouterResult_Handled) result = RouterResult_Handled;
        return result;
    }
    return deliver(dest, message);
}

__attribute__((visibility("default"))) std::int32_t Router_PostMessage(HGLOBAL message) {
    RouterRecord r(message);
    if (!r.ok()) return RouterResult_CannotLock;
    Module* m = findModule(r.DestModule());
    if (!m) return RouterResult_NotHandled;
    m->queue.push_back(message);
    return RouterResult_Handled;
}

__attribute__((visibility("default"))) HGLOBAL Router_GetNextMessageFromQueue(std::int32_t module) {
    Module* m = findModule(module);
    if (!m || m->queue.empty()) return nullptr;
    HGLOBAL h = m->queue.front();
    m->queue.pop_front();
    return h;
}

__attribute__((visibility("default"))) std::int32_t Router_RegisterModule(const char* name,
                                                                           RouterCallbackProc callback,
                                                                           void* instance) {
    if (!name || !*name || !callback) return 0;
    Router& rt = router();
    std::int32_t id = rt.nextId++;
    rt.modules.push_back(Module{id, name, callback, instance, {}});
    return id;
}

__attribute__((visibility("default"))) std::int32_t Router_DeRegisterModule(std::int32_t module) {
    auto& mods = router().modules;
    for (auto it = mods.begin(); it != mods.end(); ++it) {
        if (it->id == module) {
            mods.erase(it);
            return 1;
        }
    }
    return 0;
}

__attribute__((visibility("default"))) std::int32_t Router_GetModuleHandleFromModuleName(const char* name) {
    if (!name) return 0;
    for (const Module& m : router().modules)
        if (sameName(m.name, name)) return m.id;
    return 0;
}

__attribute__((visibility("default"))) void Router_SetClientMainWindowHandle(HWND window) {
    router().clientMainWindow = window;
}

__attribute__((visibility("default"))) HWND Router_GetClientMainWindowHandle() { return router().clientMainWindow; }

// Not part of the protocol: hands a message to a module's callback as it
// is, without the router reading it first (a host's and the tests' way to
// give a module a record the router could not route).
__attribute__((visibility("default"))) std::int32_t Router_DeliverMessage(std::int32_t module, HGLOBAL message) {
    return deliver(module, message);
}

}  // extern "C"
