// Output names are the source's directory and base name with an extension;
// temporary names are a template whose six X take the job id's last six
// characters. '/' and '\\' separate directories; ':' is an ordinary
// character of a name, as it is to the file system.
#include "paths.h"

#include <cctype>
#include <cstring>

#include "pass.h"

namespace {

// Position after the last separator, trying '/', then '\\'. A ':' splits
// nothing: "cnt:v2.pld" is one name to the compiler, to the simulator and
// to the file system alike, and a drive prefix ("C:top.pld") stays part of
// the name, so its outputs ("C:top.lst") lie beside it all the same.
size_t afterSeparator(const std::string& s) {
    for (char sep : {'/', '\\'}) {
        size_t p = s.rfind(sep);
        if (p != std::string::npos) return p + 1;
    }
    return 0;
}

bool endsWithPld(const std::string& s, size_t from) {
    static const char pld[] = ".pld";
    if (s.size() - from != 4) return false;
    for (size_t i = 0; i < 4; ++i)
        if (std::tolower(static_cast<unsigned char>(s[from + i])) != pld[i]) return false;
    return true;
}

}  // namespace

std::string pathDirPart(const std::string& path) { return path.substr(0, afterSeparator(path)); }

std::string pathMakeName(const std::string& dir, const std::string& source, const std::string& ext) {
    std::string s = source;
    // A leading "./" or ".\" names the current directory; any other leading
    // '.' belongs to the name (".hidden" is a name of its own).
    if (s.size() >= 2 && s[0] == '.' && (s[1] == '/' || s[1] == '\\')) s.erase(0, 2);
    size_t cut = s.size();
    for (size_t i = 0; i < s.size(); ++i) {
        if (endsWithPld(s, i)) {
            cut = i;
            break;
        }
    }
    s.resize(cut);
    std::string base = s.substr(afterSeparator(s));
    std::string d = dir;
    // Pass M ends a directory that holds a '\\' with one; a directory that
    // already ends in a separator (every one pathDirPart gives) takes none.
    if (thePass.kind == PassKind::M && !d.empty() && d.back() != '/' && d.back() != '\\') {
        size_t bs = d.find('\\');
        if (bs != std::string::npos) d += '\\';
    }
    return d + base + ext;
}

std::string pathDesignBase(const std::string& design) {
    std::string d = design.substr(0, 28);
    for (size_t i = 0; i < d.size(); ++i) {
        if (std::isspace(static_cast<unsigned char>(d[i]))) {
            d.resize(i);
            break;
        }
    }
    return pathMakeName("", d, "");
}

void pathSplit(const std::string& path, std::string* dir, std::string* base, std::string* ext) {
    size_t start = afterSeparator(path);
    std::string name = path.substr(start);
    size_t dot = name.rfind('.');
    if (dir) *dir = path.substr(0, start);
    if (base) *base = dot == std::string::npos ? name : name.substr(0, dot);
    if (ext) *ext = dot == std::string::npos ? std::string() : name.substr(dot);
}

void tmpMakeName(char* name, char* jobId) {
    if (!name || !jobId) return;
    size_t n = std::strlen(jobId);
    char* used = jobId;
    if (n > 6) {
        used = jobId + n - 6;
        n = 6;
    }
    if (thePass.kind == PassKind::A && n >= 1) used[0] = '0';
    std::memcpy(name + 2, used, n);
}

std::string tmpName(const char* tmpl, char* jobId) {
    char name[9] = {};
    std::strncpy(name, tmpl, 8);
    tmpMakeName(name, jobId);
    return name;
}
