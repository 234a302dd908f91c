// Parameter parser and the cache of the last parameter text parsed.
#include "params.h"

#include "textutil.h"

namespace {

// The list parsed from the last text short enough to cache, with that text, so repeated lookups in
// the same text skip parsing.
struct ParameterCache {
    TParameterList list;
    std::string text;  // the text the list was built from
    bool valid = false;
};

ParameterCache& parameterCache() {
    static ParameterCache c;
    return c;
}

}  // namespace

// E.g. "a=1|b|c=x=y" gives a with "1" and c with "xy": b has no "=" and is dropped, and the second
// "=" in c's value is skipped.
void ParseParameters(TParameterList& list, const std::string& text) {
    list.clear();
    std::string name, value;
    bool readingValue = false, tooLong = false;
    // Ends the current pair at each "|" and at the end of the text, keeping it only if it had "=",
    // fit the buffer and has a non-empty trimmed name; values are trimmed later, in GetParameter.
    auto endPair = [&] {
        if (readingValue && !tooLong) {
            std::string n = Trim(name);
            if (!n.empty()) list.push_back(TParameter{n, value});
        }
        name.clear();
        value.clear();
        readingValue = tooLong = false;
    };
    for (char c : text) {
        if (c == '=') {
            readingValue = true;  // a further "=" within the value is dropped
        } else if (c == '|') {
            endPair();
        } else if (readingValue) {
            // A value may hold at most parameterBufferSize - 1 = 63999 characters; one more marks
            // the whole pair to be dropped.
            if (value.size() + 1 < parameterBufferSize)
                value += c;
            else
                tooLong = true;
        } else {
            name += c;
        }
    }
    endPair();
}

bool GetParameter(const std::string& text, const std::string& name, std::string* value) {
    value->clear();
    if (text.empty()) return false;
    ParameterCache& cache = parameterCache();
    TParameterList scratch;
    const TParameterList* list = &cache.list;
    // A text of 64000 characters or more is parsed into a local list, leaving the cache and its
    // text untouched.
    if (text.size() + 1 > parameterBufferSize) {
        ParseParameters(scratch, text);
        list = &scratch;
    } else if (!cache.valid || text != cache.text) {
        ParseParameters(cache.list, text);
        cache.text = text;
        cache.valid = true;
    }
    // The first pair whose trimmed name matches in any case wins, even if later pairs share the
    // name.
    for (const TParameter& p : *list) {
        if (SameTextTrimmed(p.Name, name)) {
            *value = Trim(p.Value);
            return true;
        }
    }
    return false;
}
