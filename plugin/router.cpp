// Router binding state and the guarded wrappers.
#include "router.h"

namespace {

// The router library handle, each entry point found in it (null when not exported) and the
// shutdown flag that turns every wrapper off.
struct RouterBinding {
    HMODULE library = nullptr;
    Router_Initialize_t initialize = nullptr;
    Router_SendMessage_t sendMessage = nullptr;
    Router_PostMessage_t postMessage = nullptr;
    Router_CreateMessage_t createMessage = nullptr;
    Router_DestroyMessage_t destroyMessage = nullptr;
    Router_RegisterModule_t registerModule = nullptr;
    Router_DeRegisterModule_t deRegisterModule = nullptr;
    Router_GetNextMessageFromQueue_t getNextMessageFromQueue = nullptr;
    Router_GetModuleHandleFromModuleName_t getModuleHandleFromModuleName = nullptr;
    Router_SetClientMainWindowHandle_t setClientMainWindowHandle = nullptr;
    Router_GetClientMainWindowHandle_t getClientMainWindowHandle = nullptr;
    bool shutdown = false;
};

RouterBinding binding;

// Resets every entry point to null but keeps the library handle and the shutdown flag.
void clearEntries() {
    HMODULE library = binding.library;
    bool shutdown = binding.shutdown;
    binding = RouterBinding{};
    binding.library = library;
    binding.shutdown = shutdown;
}

// A missing export leaves the entry null, which every wrapper checks before calling it.
template <class F>
void bind(F* entry, const char* name) {
    *entry = reinterpret_cast<F>(GetProcAddress(binding.library, name));
}

// A library handle of 32 or below is an error code, not a library.
bool isLibrary(HMODULE h) { return reinterpret_cast<std::uintptr_t>(h) > 32; }

}  // namespace

// Prefers a router already loaded in the process and loads it only otherwise; on failure the
// library is stored as null.
HMODULE RouterFindLibrary() {
    HMODULE h = GetModuleHandle(routerLibraryName);
    if (!isLibrary(h)) h = LoadLibrary(routerLibraryName);
    binding.library = isLibrary(h) ? h : nullptr;
    return binding.library;
}

// Needs RouterFindLibrary first; with no library every entry point stays null after the reset.
void BindRouter() {
    clearEntries();
    if (!binding.library) return;
    bind(&binding.initialize, "Router_Initialize");
    bind(&binding.sendMessage, "Router_SendMessage");
    bind(&binding.postMessage, "Router_PostMessage");
    bind(&binding.createMessage, "Router_CreateMessage");
    bind(&binding.destroyMessage, "Router_DestroyMessage");
    bind(&binding.registerModule, "Router_RegisterModule");
    bind(&binding.deRegisterModule, "Router_DeRegisterModule");
    bind(&binding.getNextMessageFromQueue, "Router_GetNextMessageFromQueue");
    bind(&binding.getModuleHandleFromModuleName, "Router_GetModuleHandleFromModuleName");
    bind(&binding.setClientMainWindowHandle, "Router_SetClientMainWindowHandle");
    bind(&binding.getClientMainWindowHandle, "Router_GetClientMainWindowHandle");
}

// The handle is cleared before clearEntries so that it stays null; the library itself is not freed
// here.
void RouterForgetLibrary() {
    binding.library = nullptr;
    clearEntries();
}

// Every wrapper calls this first: false once shutdown is set or no library is bound, otherwise
// true only while GetModuleFileName still finds the library in the process.
bool RouterPresent() {
    if (binding.shutdown || !binding.library) return false;
    char name[255];
    return GetModuleFileName(binding.library, name, sizeof name) != 0;
}

void RouterSetShutdown(bool on) { binding.shutdown = on; }
bool RouterShutdown() { return binding.shutdown; }

void RouterInitialize() {
    if (RouterPresent() && binding.initialize) binding.initialize();
}

// Without the router or its entry the message counts as not handled (6); the other wrappers fall
// back to null, 0 or false.
std::int32_t RouterSendMessage(HGLOBAL message) {
    if (RouterPresent() && binding.sendMessage) return binding.sendMessage(message);
    return RouterResult_NotHandled;
}

HGLOBAL RouterCreateMessage(std::int32_t reserved, std::int32_t sourceModule, std::int32_t flags) {
    if (RouterPresent() && binding.createMessage) return binding.createMessage(reserved, sourceModule, flags);
    return nullptr;
}

std::int32_t RouterDestroyMessage(HGLOBAL message) {
    if (RouterPresent() && binding.destroyMessage) return binding.destroyMessage(message);
    return 0;
}

std::int32_t RouterRegisterModule(const char* name, RouterCallbackProc callback, void* instance) {
    if (RouterPresent() && binding.registerModule) return binding.registerModule(name, callback, instance);
    return 0;
}

bool RouterDeRegisterModule(std::int32_t module) {
    // The router's nonzero result becomes true.
    if (RouterPresent() && binding.deRegisterModule) return binding.deRegisterModule(module) != 0;
    return false;
}

std::int32_t RouterGetModuleHandleFromModuleName(const char* name) {
    if (RouterPresent() && binding.getModuleHandleFromModuleName) return binding.getModuleHandleFromModuleName(name);
    return 0;
}

HWND RouterGetClientMainWindowHandle() {
    if (RouterPresent() && binding.getClientMainWindowHandle) return binding.getClientMainWindowHandle();
    return nullptr;
}
