// Ini access over the platform's profile strings.
#include "iniutil.h"

#include <cerrno>
#include <cstdlib>

#include "ini.h"
#include "textutil.h"

namespace {

// A function-local static holds the ini file name that every read and write below passes to the
// platform, so all of them use whatever IniSetFile stored last.
std::string& currentFile() {
    static std::string name;
    return name;
}

// Accepts only a whole decimal number within low..high after trimming, e.g. " 42 " gives 42, while
// "42x" (end stops at 'x'), "" and "70000" for a word range all answer false and leave out
// untouched.
bool readNumber(const std::string& text, long long low, long long high, long long* out) {
    std::string t = Trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno only on failure, so it is cleared first; without this an earlier ERANGE
    // would reject a valid number.
    errno = 0;
    long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *out = v;
    return true;
}

}  // namespace

void IniSetFile(const std::string& name) { currentFile() = name; }
std::string IniGetFile() { return currentFile(); }

std::string IniReadString(const std::string& section, const std::string& key, const std::string& defaultValue) {
    // 256 bytes leave room for at most 255 characters and the terminator; the platform call
    // truncates longer values to fit.
    char buffer[256];
    GetPrivateProfileString(section.c_str(), key.c_str(), defaultValue.c_str(), buffer, sizeof buffer,
                            currentFile().c_str());
    return buffer;
}

std::int32_t IniReadInteger(const std::string& section, const std::string& key, std::int32_t defaultValue) {
    long long v;
    // Reading with an empty default lets a missing key reach readNumber as an empty text, which
    // then gives defaultValue.
    return readNumber(IniReadString(section, key, ""), INT32_MIN, INT32_MAX, &v) ? static_cast<std::int32_t>(v)
                                                                                   : defaultValue;
}

std::uint16_t IniReadWord(const std::string& section, const std::string& key, std::uint16_t defaultValue) {
    long long v;
    return readNumber(IniReadString(section, key, ""), 0, UINT16_MAX, &v) ? static_cast<std::uint16_t>(v)
                                                                           : defaultValue;
}

bool IniReadBool(const std::string& section, const std::string& key, bool defaultValue) {
    std::string t = IniReadString(section, key, "");
    if (t.empty()) return defaultValue;
    // This is a substring test, so "true" and "NotTrue" both give true, while "yes" or "1" give
    // false.
    return UpperCase(t).find("TRUE") != std::string::npos;
}

bool IniWriteString(const std::string& section, const std::string& key, const std::string& value) {
    return WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), currentFile().c_str());
}

bool IniWriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
    return IniWriteString(section, key, std::to_string(value));
}

bool IniWriteWord(const std::string& section, const std::string& key, std::uint16_t value) {
    return IniWriteString(section, key, std::to_string(value));
}

bool IniWriteBool(const std::string& section, const std::string& key, bool value) {
    // "False" holds no "TRUE", so IniReadBool reads back exactly the value written here.
    return IniWriteString(section, key, value ? "True" : "False");
}
