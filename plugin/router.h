// Binding of the host's router library: its entry points found by name, the
// guard that it is still there, and one wrapper per entry that answers a
// fixed default when it is not.
#pragma once

#include <cstdint>

#include "message.h"
#include "module.h"

// The router library's name as the host knows it.
constexpr const char* routerLibraryName = "Trovel32.DLL";

// Finds the router library when the process has it loaded, else loads it;
// the handle is kept for BindRouter (null when neither works).
HMODULE RouterFindLibrary();
// Looks up the eleven entry points in the kept library; missing ones stay
// clear, and all of them are clear without a library.
void BindRouter();
// Drops the library handle and every entry point.
void RouterForgetLibrary();
// The library is bound, still loaded, and no emergency shutdown was asked.
bool RouterPresent();
void RouterSetShutdown(bool on);
bool RouterShutdown();

void RouterInitialize();
std::int32_t RouterSendMessage(HGLOBAL message);  // 6 without the router
HGLOBAL RouterCreateMessage(std::int32_t reserved, std::int32_t sourceModule, std::int32_t flags);
std::int32_t RouterDestroyMessage(HGLOBAL message);
std::int32_t RouterRegisterModule(const char* name, RouterCallbackProc callback, void* instance);
bool RouterDeRegisterModule(std::int32_t module);
std::int32_t RouterGetModuleHandleFromModuleName(const char* name);
HWND RouterGetClientMainWindowHandle();
