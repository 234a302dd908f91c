// Profile strings in ini files: sections in brackets, key=value lines.
// Sections and keys match without regard to case; a write keeps every other
// line, goes to a temporary file beside the ini file and is renamed over it.
// A bare file name (no folder) lies in the settings directory.
#pragma once

#include <string>

// The settings directory: VORN_SETTINGS_DIR, else $XDG_CONFIG_HOME/vorn,
// else $HOME/.config/vorn. A program or a test may set its own ("" puts the
// default back).
void SetIniDirectory(const std::string& dir);
std::string GetIniDirectory();
// The path a file name stands for: a bare name in the settings directory.
std::string IniFilePath(const std::string& fileName);

// Copies the value (or the default when the key is missing) into buffer, at
// most size - 1 characters; returns the characters copied.
unsigned GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 unsigned size, const char* fileName);
// A null value removes the key, a null key the whole section. False when a
// name or value holds CR or LF (or a key holds '=', a section ']'), or the
// file cannot be written.
bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);
