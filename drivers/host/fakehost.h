// A stand-in of the host application for the plug-in: it loads the router,
// registers as "Client", owns the main window "Hubrik Main Window", keeps
// open documents as files, answers the requests a plug-in sends, and logs
// every message it receives.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "message.h"
#include "module.h"

struct HostDocument {
    std::string name;  // full file name as the host knows it now
    HWND documentWindow = nullptr;
    HWND editorWindow = nullptr;
    std::int32_t level = 0;
    std::int32_t owner = 0;  // the server module that saves it (the host itself by default)
    bool flag = true;
    std::string content;  // what a save writes
};

struct LoggedMessage {
    std::int32_t id = 0;
    std::int32_t sourceModule = 0;
    std::int32_t destModule = 0;
    std::int32_t destWindow = 0;
    std::array<std::int32_t, 6> numbers{};
    std::string shortData;
    std::string parameterText;
};

// The answer a module gave to a message the host sent.
struct SendResult {
    std::int32_t result = 0;
    std::array<std::int32_t, 6> numbers{};
    std::string shortData;
};

class FakeHost {
public:
    // Loads the router from toolDir (empty: no router at all).
    explicit FakeHost(const std::string& toolDir);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    bool HasRouter() const { return router_ != nullptr; }
    std::int32_t ClientId() const { return clientId_; }
    HWND MainWindow() const { return mainWindow_; }

    // The plug-in library by path; false when it cannot be loaded.
    bool LoadPlugin(const std::string& path);
    void UnloadPlugin();
    std::int32_t ModuleId(const std::string& name) const;

    // Opens a document kept in a file (its content is read now).
    HostDocument& OpenDocument(const std::string& path, std::int32_t level = 0);
    std::vector<HostDocument>& Documents() { return documents_; }
    // Saves through the host itself: what a server's PerformSave does.
    bool SaveDocument(HWND editorWindow);

    // Sends a message to a module through the router.
    SendResult Send(std::int32_t module, std::int32_t message, const std::string& shortData = "",
                    std::array<std::int32_t, 6> numbers = {}, const std::string& parameters = "",
                    std::int32_t destWindow = RouterNoWindow);
    SendResult ExecuteCommand(const std::string& module, const std::string& command,
                              const std::string& parameters = "");
    // Hands a record to a module without the router reading it.
    std::int32_t Deliver(std::int32_t module, HGLOBAL message);

    std::vector<LoggedMessage>& Log() { return log_; }
    std::vector<LoggedMessage> Logged(std::int32_t id) const;
    std::string StatusBox(int box) const;
    // Saved files get their modification time from the timer clock (a test's
    // manual clock), so that their order shows even when they are written
    // within one tick of the file system's clock.
    bool stampSavesWithTimerClock = false;
    // Told of every document saved.
    std::function<void(const HostDocument&)> onSave;
    // A dialog font handle to hand out (0: the host has none).
    std::int32_t dialogFont = 0;
    HWND activeWindow = nullptr;

    // Answers a message addressed to the host.
    std::int32_t Answer(HGLOBAL message);

private:
    HostDocument* byDocumentWindow(std::int32_t window);
    HostDocument* byEditorWindow(std::int32_t window);

    HMODULE router_ = nullptr;
    HMODULE plugin_ = nullptr;
    std::int32_t clientId_ = 0;
    HWND mainWindow_ = nullptr;
    std::vector<HostDocument> documents_;
    std::vector<LoggedMessage> log_;
    std::string statusBoxes_[5];
};
