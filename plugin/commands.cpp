// Command table, launching and enabling.
#include "commands.h"

#include <algorithm>

#include "hostreq.h"
#include "msgbox.h"
#include "textutil.h"

namespace {

struct LauncherState {
    std::unique_ptr<TCommandLauncherTable> table;
    CommandRoutine before = nullptr;
    CommandRoutine after = nullptr;
    // The depth of launches in progress; a routine that launches another command sees 2 while the
    // inner one runs.
    int running = 0;
};

// Made at first use, so that it outlives the plug-in's start and end.
LauncherState& state() {
    static LauncherState s;
    return s;
}

constexpr int statusBoxCommand = 3;

}  // namespace

// A binary search that relies on SortCommands having ordered the entries. It matches the exact,
// case-sensitive name. The stable sort keeps duplicate names in registration order, and
// lower_bound finds the first of them.
bool TCommandLauncherTable::Find(const std::string& name, std::size_t* index) const {
    auto it = std::lower_bound(Entries.begin(), Entries.end(), name,
                               [](const auto& entry, const std::string& n) { return entry.first < n; });
    if (it == Entries.end() || it->first != name) return false;
    *index = static_cast<std::size_t>(it - Entries.begin());
    return true;
}

// Replaces any existing table, discarding the commands registered in it.
void CreateCommandTable() { state().table = std::make_unique<TCommandLauncherTable>(); }
void FreeCommandTable() { state().table.reset(); }
TCommandLauncherTable* CommandTable() { return state().table.get(); }

void RegisterCommand(const std::string& name, CommandRoutine routine) {
    if (!state().table) return;
    auto l = std::make_unique<TCommandLauncher>();
    l->Routine = routine;
    // Appended unsorted, so Find can miss the name until SortCommands runs again. Without a table
    // the registration is ignored.
    state().table->Entries.emplace_back(UpperCase(Trim(name)), std::move(l));
}

void SortCommands() {
    if (!state().table) return;
    auto& e = state().table->Entries;
    std::stable_sort(e.begin(), e.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void SetLaunchHooks(CommandRoutine before, CommandRoutine after) {
    state().before = before;
    state().after = after;
}

int CommandsRunning() { return state().running; }

bool LaunchCommand(std::string& name, TServerDocumentForm* form, const std::string& parameters) {
    const std::string asPassed = name;
    // The caller's string is normalized before the lookup, even when the launch then fails;
    // asPassed keeps the spelling used in the message.
    name = UpperCase(Trim(name));
    std::size_t i;
    if (!state().table || !state().table->Find(name, &i)) return false;
    TCommandLauncher* l = state().table->Entries[i].second.get();
    if (!l) return false;
    if (!l->Enabled) {
        MessageBeep(0);
        HostSetStatusBox(statusBoxCommand, asPassed + " can not be launched at this time.");
        return false;
    }
    // The count rises before the hooks run, so the before and after hooks also see this launch as
    // running. They receive the same form and parameters as the routine.
    ++state().running;
    if (state().before) state().before(form, parameters);
    if (l->Routine) l->Routine(form, parameters);
    if (state().after) state().after(form, parameters);
    --state().running;
    return true;
}

bool EnableCommands(int mode, const std::string& name) {
    if (!state().table) return false;
    auto& entries = state().table->Entries;
    switch (mode) {
    case 1:
    case 2: {
        bool ok = true;
        // Every entry with a launcher is changed. The result is false if any entry has none, but
        // the others are still changed.
        for (auto& [n, l] : entries) {
            if (l)
                l->Enabled = mode == 1;
            else
                ok = false;
        }
        return ok;
    }
    case 3:
    case 4: {
        std::size_t i;
        // The name is not trimmed or upper-cased, so "save" does not find "SAVE".
        if (!state().table->Find(name, &i) || !entries[i].second) return false;
        entries[i].second->Enabled = mode == 3;
        return true;
    }
    default:
        return false;
    }
}
