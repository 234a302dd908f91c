// Ini file reading and rewriting.
#include "ini.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "textfile.h"

namespace {

// Set by SetIniDirectory; while it is empty, GetIniDirectory falls back to the environment.
std::string& iniDirectory() {
    static std::string dir;
    return dir;
}

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A missing or unreadable file gives no lines, so a read yields the default and a write starts
// from an empty file. A CR before each newline stays in the line; trim removes it later.
std::vector<std::string> readLines(const std::string& path) {
    std::vector<std::string> lines;
    FILE* f = OpenTextFile(path.c_str(), "r");
    if (!f) return lines;
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    std::fclose(f);
    return lines;
}

// "[name]" gives name; anything else is no section header.
bool sectionOf(const std::string& line, std::string* name) {
    std::string t = trim(line);
    // "[x" with no closing bracket is not a header. Text after ']' is ignored, so "[ Main ] ;c"
    // names the section "Main".
    if (t.size() < 2 || t.front() != '[') return false;
    std::size_t close = t.find(']');
    if (close == std::string::npos) return false;
    *name = trim(t.substr(1, close - 1));
    return true;
}

// "key=value" gives both (trimmed); comments and other lines give false.
bool entryOf(const std::string& line, std::string* key, std::string* value) {
    std::string t = trim(line);
    // A line starting with ';' is a comment even if it holds '='. Only the first '=' splits, so
    // "a=b=c" gives key "a" and value "b=c".
    if (t.empty() || t[0] == ';') return false;
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = trim(t.substr(0, eq));
    *value = trim(t.substr(eq + 1));
    return true;
}

// Makes each missing parent first by recursing on the part before the last '/'. An existing path
// that is not a directory fails. EEXIST also counts as success, for when the directory appears
// between stat and mkdir.
bool makeDirectories(const std::string& dir) {
    if (dir.empty()) return true;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::size_t slash = dir.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !makeDirectories(dir.substr(0, slash))) return false;
    return mkdir(dir.c_str(), 0777) == 0 || errno == EEXIST;
}

bool hasLineBreak(const char* s) { return s && std::strpbrk(s, "\r\n") != nullptr; }

}  // namespace

void SetIniDirectory(const std::string& dir) { iniDirectory() = dir; }

std::string GetIniDirectory() {
    // The order is: a directory set by the program, then VORN_SETTINGS_DIR, XDG_CONFIG_HOME, HOME,
    // and finally the current directory. Empty variables are skipped.
    if (!iniDirectory().empty()) return iniDirectory();
    if (const char* d = std::getenv("VORN_SETTINGS_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/vorn";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/vorn";
    return ".";
}

std::string IniFilePath(const std::string& fileName) {
    // Either slash counts as a folder, so "sub\x.ini" is used exactly as given.
    if (fileName.find_first_of("/\\") != std::string::npos) return fileName;
    return GetIniDirectory() + "/" + fileName;
}

unsigned GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                                 unsigned size, const char* fileName) {
    // With no buffer or no room, nothing is written and 0 is returned.
    if (!buffer || size == 0) return 0;
    std::string value = defaultValue ? defaultValue : "";
    if (section && key && fileName) {
        std::string s, k, v;
        bool inSection = false;
        // The file is read afresh on every call. The first matching key wins, and a later header
        // with the same section name is searched as well.
        for (const std::string& line : readLines(IniFilePath(fileName))) {
            if (sectionOf(line, &s)) {
                inSection = sameName(s, section);
            } else if (inSection && entryOf(line, &k, &v) && sameName(k, key)) {
                // A value in matching quotes reads without them.
                if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                    v = v.substr(1, v.size() - 2);
                value = v;
                break;
            }
        }
    }
    // Example: value "hello" with size 4 copies "hel" and returns 3.
    std::size_t n = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<unsigned>(n);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
    if (!section || !fileName || !*fileName) return false;
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) return false;
    // These characters would make the written line read back as another section or key.
    if (std::strchr(section, ']') || (key && std::strchr(key, '='))) return false;
    // Names are trimmed, so " a " is written and matched as "a".
    const std::string sec = trim(section), k = key ? trim(key) : std::string();
    if (sec.empty() || (key && k.empty())) return false;
    const std::string path = IniFilePath(fileName);

    std::vector<std::string> lines = readLines(path), out;
    bool inSection = false, sectionFound = false, written = false;
    // Points just past the section's header or its last non-blank line, so a new key goes in
    // before the blank lines that separate the next section.
    std::size_t sectionEnd = 0;  // where a new key of the section goes
    for (const std::string& line : lines) {
        std::string s, lk, lv;
        if (sectionOf(line, &s)) {
            inSection = sameName(s, sec);
            if (inSection) {
                sectionFound = true;
                // A null key drops the header and every line under it, in each section of that
                // name.
                if (!key) continue;  // the section goes
                out.push_back(line);
                sectionEnd = out.size();
                continue;
            }
            out.push_back(line);
            continue;
        }
        if (inSection) {
            if (!key) continue;
            if (entryOf(line, &lk, &lv) && sameName(lk, k)) {
                // Only the first occurrence is replaced in place. Later duplicates of the key are
                // dropped, and a null value drops all of them.
                if (!written && value) out.push_back(k + "=" + value);
                written = true;
                sectionEnd = out.size();
                continue;
            }
            out.push_back(line);
            if (!trim(line).empty()) sectionEnd = out.size();
            continue;
        }
        out.push_back(line);
    }
    if (key && value && !written) {
        if (sectionFound) {
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(sectionEnd), k + "=" + value);
        } else {
            // A blank line separates the new section from the text before it.
            if (!out.empty() && !trim(out.back()).empty()) out.push_back("");
            out.push_back("[" + sec + "]");
            out.push_back(k + "=" + value);
        }
    }

    std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && !makeDirectories(path.substr(0, slash))) return false;
    // The temporary name carries the process id, so two processes never write the same temporary
    // file. The rename swaps in the whole new file at once.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    FILE* f = OpenTextFile(temp.c_str(), "w");
    if (!f) return false;
    bool ok = true;
    for (const std::string& line : out) ok = ok && std::fprintf(f, "%s\n", line.c_str()) >= 0;
    // The close result counts too, since buffered writes can fail only when flushed.
    ok = (std::fclose(f) == 0) && ok;
    // On any failure the temporary file is removed and the ini file is left as it was.
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
