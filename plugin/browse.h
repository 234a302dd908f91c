// The folder picker of the settings dialog.
#pragma once

#include <string>

// Option bits: 0 computers, 1 printers, 2 not below the domain, 3 file-system
// ancestors, 4 file-system folders only, 5 status text.
constexpr unsigned browseDontGoBelowDomain = 1u << 2;
constexpr unsigned browseReturnOnlyFsDirs = 1u << 4;

// Shows the picker starting at startFolder; a folder chosen replaces folder,
// cancel leaves it. True when one was chosen.
bool BrowseForDirectory(const std::string& startFolder, const std::string& title, const std::string& statusText,
                        std::string& folder, unsigned options);
