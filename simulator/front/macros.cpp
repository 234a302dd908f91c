// MACRO, CALL and MEND. A definition notes the input position after its
// ';' and skips the body; a call collects its arguments, resolves those
// that name parameters of the calls around it, notes where it returns to
// and moves the input to the body; MEND moves it back and ends the call.
#include "macros.h"

#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "actions.h"
#include "control.h"
#include "errors.h"
#include "messages.h"
#include "parse.h"
#include "source.h"
#include "strstore.h"
#include "tables.h"

namespace {

// Calls nested deeper than this are a macro calling itself without end.
constexpr size_t callLimit = 1000;

struct Macro {
    const char* name = nullptr;
    uint32_t at = 0;                   // input position after its name
    uint32_t body = 0;                 // input position after the MACRO's ';'
    std::vector<const char*> params;   // parameter names
};

struct Call {
    const Macro* macro = nullptr;
    std::vector<MacroArg> args;
    uint32_t back = 0;  // input position after the CALL's ';'
};

struct MacroState {
    std::deque<Macro> macros;  // stable addresses
    // Each macro by its name (an interned text that lives as long as the
    // macro), so that defining many stays linear.
    std::unordered_map<std::string_view, const Macro*> byName;
    Macro* defining = nullptr;  // the MACRO statement being read
    std::vector<Call> calls;    // innermost last
    Call pending;               // the CALL statement being read
    bool reading = false;       // a CALL statement is being read
    bool expectArg = false;     // the next word starts a new argument
    int quote = 0;              // quote code of the argument being read
};
MacroState mac;

bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

const Macro* findMacro(const char* name) {
    if (!name) return nullptr;
    const auto it = mac.byName.find(name);
    return it == mac.byName.end() ? nullptr : it->second;
}

// The argument for a name in one call, or none.
const MacroArg* argumentIn(const Call& call, const char* name) {
    const std::vector<const char*>& params = call.macro->params;
    for (size_t i = 0; i < params.size() && i < call.args.size(); ++i)
        if (same(params[i], name)) return &call.args[i];
    return nullptr;
}

bool onlyDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool isName(const SimToken* tok) { return tok && (tok->code == tcIdent || tok->code == tcIndexed); }

// A word of an argument: a new argument when one is expected, else more
// text of the last one.
void addWord(const SimToken* tok, int code) {
    if (!mac.reading || !tok || !tok->text) return;
    if (mac.expectArg || mac.pending.args.empty()) {
        mac.pending.args.push_back(MacroArg{tok->text, code});
        mac.expectArg = false;
    } else {
        mac.pending.args.back().text += tok->text;
        if (code != tcValue) mac.pending.args.back().code = code;
    }
}

}  // namespace

void macReset() { mac = MacroState{}; }

void macClear() {
    mac.macros.clear();
    mac.byName.clear();
    mac.defining = nullptr;
    mac.calls.clear();
    mac.pending = Call{};
    mac.reading = mac.expectArg = false;
}

int macCallDepth() { return static_cast<int>(mac.calls.size()); }

const MacroArg* macArgument(const char* name) {
    if (mac.calls.empty()) return nullptr;
    return argumentIn(mac.calls.back(), name);
}

void actMacroBegin(SimToken*&) {
    mac.macros.emplace_back();
    mac.defining = &mac.macros.back();
}

void actMacroName(SimToken*& tok) {
    if (!mac.defining || !isName(tok)) return;
    const uint32_t at = srcTell();
    if (const Macro* known = findMacro(tok->text)) {
        // A loop or a call reading the same definition again keeps it.
        if (known->at != at) errFatal(smSyntax, "macro already defined");
        mac.macros.pop_back();
        mac.defining = nullptr;
        return;
    }
    mac.defining->at = at;
    mac.defining->name = tok->text;
    mac.byName.emplace(tok->text, mac.defining);
}

void actMacroParam(SimToken*& tok) {
    if (mac.defining && isName(tok)) mac.defining->params.push_back(tok->text);
}

// The body is read and dropped up to the keyword mend, which goes back for
// the MACRO statement's own end. A signal of the design spelled as mend or
// macro is a statement's keyword only right after its '$'.
void actMacroBody(SimToken*&) {
    if (mac.defining) mac.defining->body = srcTell();
    mac.defining = nullptr;
    for (bool afterDollar = false;;) {
        SimToken* t = prsFetchToken();
        const int code = t->code;
        const bool keyword = afterDollar || !(t->flags & tokSignalWord);
        afterDollar = code == tcDollar;
        if (code == tcMend && keyword) {
            prsPutBack(t);
            return;
        }
        nodeFree(t);
        if (code == tcMacro && keyword) errFatal(smSyntax, "misplaced macro definition");
        if (code == tcEof) errFatal(smSyntax, "unexpected end of file");
    }
}

void actCallBegin(SimToken*& tok) {
    const Macro* m = isName(tok) ? findMacro(tok->text) : nullptr;
    if (!m) errFatal(smSyntax, "undefined macro");
    strMarkCall();
    mac.pending = Call{};
    mac.pending.macro = m;
    mac.reading = true;
    mac.expectArg = false;
    mac.quote = 0;
    ctlClearNumericFlags();
}

void actCallComma(SimToken*& tok) {
    if (tok && tok->code == tcComma && mac.expectArg) errFatal(smSyntax, "misplaced comma in macro call");
    mac.expectArg = true;
}

void actCallWord(SimToken*& tok) {
    if (!tok) return;
    tok->code = tcValue;
    addWord(tok, tcValue);
}

void actCallQuote(SimToken*& tok) {
    if (tok) mac.quote = tok->code;
}

void actCallQuoted(SimToken*& tok) {
    if (tok && tok->code == tcValue) addWord(tok, mac.quote ? mac.quote : tcQuote);
    mac.quote = 0;
}

void actCallClose(SimToken*&) {
    if (!mac.reading) return;
    if (mac.pending.args.size() != mac.pending.macro->params.size())
        errFatal(smSyntax, "wrong number of arguments in macro call");
}

void actCallEnd(SimToken*&) {
    if (!mac.reading) return;
    mac.reading = false;
    if (!stmtActive()) {
        strCutToCallMark();
        return;
    }
    Call call = std::move(mac.pending);
    mac.pending = Call{};
    for (MacroArg& a : call.args) {
        if (a.code != tcValue) continue;
        if (onlyDigits(a.text)) {
            a.code = tcNumber;
            continue;
        }
        // A parameter of the call around this one stands for its argument,
        // which was resolved in its own turn when that call began.
        if (!mac.calls.empty())
            if (const MacroArg* outer = argumentIn(mac.calls.back(), a.text.c_str())) a = *outer;
    }
    if (mac.calls.size() >= callLimit) errFatal(smMemory, "allocating macro call");
    ctlCountPass();  // macros calling each other twice over double at every level
    call.back = srcTell();
    const uint32_t body = call.macro->body;
    mac.calls.push_back(std::move(call));
    srcSeek(body);
}

void actMend(SimToken*&) {
    if (mac.calls.empty()) errFatal(smSyntax, "misplaced MEND");
    srcSeek(mac.calls.back().back);
    mac.calls.pop_back();
    strCutToCallMark();
}
