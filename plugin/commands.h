// The command table: the plug-in's commands by name, each with its routine
// and an enabled flag, started by the host by name.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TServerDocumentForm;

using CommandRoutine = void (*)(TServerDocumentForm* form, const std::string& parameters);

struct TCommandLauncher {
    bool Enabled = true;
    CommandRoutine Routine = nullptr;
};

// Names are kept trimmed and in upper case, in name order once sorted; the
// search depends on that order.
struct TCommandLauncherTable {
    std::vector<std::pair<std::string, std::unique_ptr<TCommandLauncher>>> Entries;
    bool Find(const std::string& name, std::size_t* index) const;
};

// The one table of the plug-in: exists from CreateCommandTable to
// FreeCommandTable.
void CreateCommandTable();
void FreeCommandTable();
TCommandLauncherTable* CommandTable();

void RegisterCommand(const std::string& name, CommandRoutine routine);
void SortCommands();

// Routines run before and after every launched command (none by default),
// and the count of commands running now.
void SetLaunchHooks(CommandRoutine before, CommandRoutine after);
int CommandsRunning();

// Starts the named command; name becomes its trimmed upper-case form. A
// disabled command beeps and says so in the host's status box 3.
bool LaunchCommand(std::string& name, TServerDocumentForm* form, const std::string& parameters);
// Mode 0 nothing, 1 enable all, 2 disable all, 3 enable the named command,
// 4 disable it. The name is searched as passed.
bool EnableCommands(int mode, const std::string& name);
