// Typed reading and writing of profile strings in the current ini file, a
// name that a caller sets and puts back.
#pragma once

#include <cstdint>
#include <string>

void IniSetFile(const std::string& name);
std::string IniGetFile();

// At most 255 characters.
std::string IniReadString(const std::string& section, const std::string& key, const std::string& defaultValue);
// A decimal number; an empty text, or one that is no number in range, gives
// the default.
std::int32_t IniReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue);
std::uint16_t IniReadWord(const std::string& section, const std::string& key, std::uint16_t defaultValue);
// An empty text gives the default; otherwise true exactly when the text
// holds "TRUE" in any case.
bool IniReadBool(const std::string& section, const std::string& key, bool defaultValue);

bool IniWriteString(const std::string& section, const std::string& key, const std::string& value);
bool IniWriteInteger(const std::string& section, const std::string& key, std::int32_t value);
bool IniWriteWord(const std::string& section, const std::string& key, std::uint16_t value);
bool IniWriteBool(const std::string& section, const std::string& key, bool value);
