// Small text routines shared by the command table, the parameter parser and
// the server module.
#pragma once

#include <string>

// Removes every leading and trailing character whose code is 32 or less.
std::string Trim(const std::string& text);
std::string UpperCase(const std::string& text);
// Equal after upper-casing and trimming both.
bool SameTextTrimmed(const std::string& a, const std::string& b);
// The text after the last path separator ('\' or '/').
std::string FileNamePart(const std::string& path);
// Mode 1 compares the file-name parts, any other mode the whole names; both
// without regard to case.
bool FileNamesEqual(const std::string& a, const std::string& b, int mode);
