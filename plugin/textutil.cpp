// Trimming, case folding and file-name comparison.
#include "textutil.h"

#include <cctype>

std::string Trim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}

std::string UpperCase(const std::string& text) {
    std::string s = text;
    // Works byte by byte through toupper, so only single-byte letters change. The cast keeps bytes
    // above 127 from reaching toupper as negative values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An all-blank text trims to an empty string, so two such texts are equal.
bool SameTextTrimmed(const std::string& a, const std::string& b) { return UpperCase(Trim(a)) == UpperCase(Trim(b)); }

std::string FileNamePart(const std::string& path) {
    std::size_t p = path.find_last_of("\\/");
    return p == std::string::npos ? path : path.substr(p + 1);
}

bool FileNamesEqual(const std::string& a, const std::string& b, int mode) {
    // In mode 1, "C:\a\X.pcb" and "/b/x.PCB" are equal.
    if (mode == 1) return UpperCase(FileNamePart(a)) == UpperCase(FileNamePart(b));
    return UpperCase(a) == UpperCase(b);
}
