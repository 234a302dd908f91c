// VAR, SET and COMP. A variable names signals; SET spreads a constant or a
// quoted number over them as test values, COMP the value of an integer
// expression whose operands are numbers, loop indices and variables read
// from their columns. The expression is built as a tree while it is read,
// its operators binding as C's do: '!' tightest, then '*' '/', '+' '-',
// '&', '$' (xor), '#' (or), each binary one from left to right.
#include "variables.h"

#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "actions.h"
#include "callouts.h"
#include "control.h"
#include "errors.h"
#include "lists.h"
#include "macros.h"
#include "messages.h"
#include "order.h"
#include "strstore.h"
#include "tables.h"
#include "termframe.h"

namespace {

constexpr uint8_t opNumber = 50;

// Members of all the variables declared since ORDER: a VAR joins copies of
// the variables it names, so a chain of them doubles at every step.
constexpr long memberLimit = 1L << 16;

struct ExprNode {
    uint8_t op = opNumber;
    uint32_t value = 0;
    ExprNode* left = nullptr;
    ExprNode* right = nullptr;
};

struct VariableState {
    std::deque<Variable> vars;  // stable addresses
    // The first variable of each name (names are interned texts that live
    // as long as the variables), so that declaring many stays linear.
    std::unordered_map<std::string_view, Variable*> byName;
    Variable* first = nullptr;
    Variable* last = nullptr;
    bool defined = false;        // an ORDER has made the variables
    Variable* declaring = nullptr;  // the VAR statement being read
    Variable* target = nullptr;     // of SET or COMP
    bool quotedSet = false;         // SET took a quoted number
    std::deque<ExprNode> nodes;
    std::vector<ExprNode*> operands;   // trees built so far
    std::vector<ExprNode*> operators;  // waiting for their right operand; '(' too
    int open = 0;                      // parentheses open
    long members = 0;               // joined by VAR since ORDER
};
VariableState var;

bool same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
bool isName(const SimToken* tok) { return tok && (tok->code == tcIdent || tok->code == tcIndexed); }

Variable* append(const char* name) {
    Variable& v = var.vars.emplace_back();
    v.name = name;
    v.members = tokListNew();
    if (var.last)
        var.last->next = &v;
    else
        var.first = &v;
    var.last = &v;
    if (name) var.byName.emplace(name, &v);
    return &v;
}

int memberCount(const Variable& v) { return v.members ? v.members->count : 0; }

// The value code of a SET character, or 0 for one outside the table.
uint16_t setCode(char c) {
    static const char table[] = "01CKPXNHLZR*";
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!std::strchr(table, c) || c == 0) return 0;
    const TableEntry* e = lexFindInTable(lexValues, lexValueCount, static_cast<unsigned char>(c));
    return e ? e->code : 0;
}

// The test value of each member's column from the characters of the text,
// each in the member's sense.
void assignMembers(const Variable& v, const std::string& text) {
    size_t i = 0;
    for (const SimToken* m = v.members->first; m && i < text.size(); m = m->next, ++i) {
        OrderEntry* column = varColumn(m->text);
        if (!column) errFatal(smUnknownSymbol, m->text ? m->text : "");
        uint16_t code = setCode(text[i]);
        if (code == 0) errFatal(1007, saActions);
        if (((m->flags & tokPositive) != 0) != varOrderPositive(*column)) code = varExchange(code);
        column->test = code;
    }
}

// The value's low bits as one digit per member, most significant first.
std::string digits(uint32_t value, int count, char zero, char one) {
    std::string s(static_cast<size_t>(count), zero);
    for (int i = 0; i < count && i < 32; ++i)
        if (value >> i & 1u) s[static_cast<size_t>(count - 1 - i)] = one;
    return s;
}

// SET of a quoted number: one digit per member, 0 and 1, or L and H after
// a double quote.
void setNumber(Variable& v, const char* text, bool levels) {
    var.quotedSet = true;
    if (!stmtActive()) return;
    v.value = strToValue(text, simCallouts().numberBase());
    v.kind = varInteger;
    v.text = digits(v.value, memberCount(v), levels ? 'L' : '0', levels ? 'H' : '1');
    assignMembers(v, v.text);
}

Variable* targetOf(SimToken* tok) {
    if (!tok || !tok->text) return nullptr;
    const MacroArg* arg = macArgument(tok->text);
    const char* name = arg ? arg->text.c_str() : tok->text;
    Variable* v = varFind(name);
    if (!v) errFatal(smUnknownSymbol, name);
    return v;
}

// The integer a variable's members show: each member's test value in its
// sense, or its simulated value where the test is '*'.
uint32_t integerOf(const Variable& v) {
    uint32_t value = 0;
    for (const SimToken* m = v.members->first; m; m = m->next) {
        OrderEntry* column = varColumn(m->text);
        if (!column) errFatal(smUnknownSymbol, m->text ? m->text : "");
        uint16_t code = column->test == tvStar ? column->actual : column->test;
        if (((m->flags & tokPositive) != 0) != varOrderPositive(*column)) code = varExchange(code);
        value = varShiftBit(value, code, "operands should have a valid integer value");
    }
    return value;
}

// How tightly a binary operator binds, as in C: the higher, the tighter.
int binding(uint8_t op) {
    switch (op) {
    case tcStar:
    case tcSlash: return 5;
    case tcPlus:
    case tcMinus: return 4;
    case tcAmp: return 3;
    case tcDollar: return 2;
    case tcHash: return 1;
    default: return 0;
    }
}

ExprNode* newNode(uint8_t op, uint32_t value) {
    ExprNode& n = var.nodes.emplace_back();
    n.op = op;
    n.value = value;
    return &n;
}

ExprNode* popOperand() {
    if (var.operands.empty()) return nullptr;
    ExprNode* n = var.operands.back();
    var.operands.pop_back();
    return n;
}

// The innermost waiting operator takes its operands.
void reduce() {
    ExprNode* op = var.operators.back();
    var.operators.pop_back();
    op->right = popOperand();
    if (op->op != tcBang) op->left = popOperand();
    var.operands.push_back(op);
}

// Operators that bind at least as tightly as one of that binding take
// their operands (a '!' always does), down to the innermost '('.
void reduceDownTo(int strength) {
    while (!var.operators.empty() && var.operators.back()->op != tcLParen &&
           (var.operators.back()->op == tcBang || binding(var.operators.back()->op) >= strength))
        reduce();
}

void placeNumber(uint32_t value) { var.operands.push_back(newNode(opNumber, value)); }

void clearExpression() {
    var.nodes.clear();
    var.operands.clear();
    var.operators.clear();
    var.open = 0;
}

uint32_t evaluate(const ExprNode* n) {
    if (!n) errFatal(1010, saActions);
    if (n->op == opNumber) return n->value;
    const uint32_t r = evaluate(n->right);
    if (n->op == tcBang) return ~r;
    const uint32_t l = evaluate(n->left);
    switch (n->op) {
    case tcPlus: return l + r;
    case tcMinus: return l - r;
    case tcStar: return l * r;
    case tcSlash:
        if (r == 0) errFatal(smSyntax, "attempt to divide by zero");
        return l / r;
    case tcHash: return l | r;
    case tcDollar: return l ^ r;
    case tcAmp: return l & r;
    default: errFatal(1009, saActions);
    }
}

// A number of a quoted macro argument in the current base, else decimal.
uint32_t argumentNumber(const MacroArg& arg) {
    if (arg.code == tcQuote || arg.code == tcDQuote) return strToValue(arg.text.c_str(), simCallouts().numberBase());
    uint32_t v = 0;
    if (!varDecimal(arg.text.c_str(), UINT32_MAX, &v))
        errFatal(smSyntax, "operands should have a valid integer value");
    return v;
}

}  // namespace

void varReset() { var = VariableState{}; }

void varClear() {
    for (Variable& v : var.vars) {
        tokListClear(v.members);
        tokListFreeHead(v.members);
    }
    var.vars.clear();
    var.byName.clear();
    var.first = var.last = var.declaring = var.target = nullptr;
    var.defined = false;
    var.members = 0;
}

void varCreateForOrder() {
    for (FieldEntry* f = fldFirst(); f; f = f->next) {
        Variable* v = append(strIntern(f->name.c_str()));
        SimList* copy = tokListCopy(&f->members);
        tokListJoin(v->members, copy);
        tokListFreeHead(copy);
    }
    for (int i = 0; i < ordCount(); ++i) {
        const OrderEntry& e = ordEntry(i);
        if (!e.symbol) continue;
        const char* name = strIntern(e.symbol->name);
        if (!name) continue;  // a signal without a name is no variable
        Variable* v = append(name);
        const size_t n = std::strlen(name);
        const bool indexed = n > 0 && name[n - 1] >= '0' && name[n - 1] <= '9';
        tokListAppend(tokMake(indexed ? tcIndexed : tcIdent, name, tokPositive), v->members);
    }
    var.defined = true;
}

bool varDefined() { return var.defined; }

Variable* varFind(const char* name) {
    if (!name) return nullptr;
    const auto it = var.byName.find(name);
    return it == var.byName.end() ? nullptr : it->second;
}

OrderEntry* varColumn(const char* name) {
    for (int i = 0; i < ordCount(); ++i) {
        OrderEntry& e = ordEntry(i);
        if (e.symbol && same(e.symbol->name, name)) return &e;
    }
    return nullptr;
}

bool varOrderPositive(const OrderEntry& column) {
    const bool declaredPositive = !column.symbol || (column.symbol->flags & tfDpol) == 0;
    return (column.polMatch != 0) == declaredPositive;
}

uint32_t varShiftBit(uint32_t value, uint16_t code, const char* notBinary) {
    if (code == tvH || code == tv1) return value << 1 | 1u;
    if (code != tvL && code != tv0) errFatal(smSyntax, notBinary);
    return value << 1;
}

uint16_t varExchange(uint16_t code) {
    switch (code) {
    case tvH: return tvL;
    case tvL: return tvH;
    case tvC: return tvK;
    case tvK: return tvC;
    case tv0: return tv1;
    case tv1: return tv0;
    default: return code;
    }
}

bool varDecimal(const char* text, uint32_t limit, uint32_t* value) {
    if (!text || !*text) return false;
    uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        if (v > limit) return false;
    }
    *value = static_cast<uint32_t>(v);
    return true;
}

SimList* varCopyMembers(const Variable& v, bool negate) {
    SimList* copy = tokListCopy(v.members);
    if (negate)
        for (SimToken* t = copy->first; t; t = t->next) t->flags ^= tokPositive;
    return copy;
}

// VAR
void actVarDeclare(SimToken*& tok) {
    var.declaring = nullptr;
    if (!isName(tok) || !stmtActive()) return;
    if (!var.defined) errFatal(smSyntax, "misplaced variable declaration");
    if (varFind(tok->text)) errFatal(smSyntax, "variable already defined");
    var.declaring = append(tok->text);
}

// The members go to the variable declared; the list's context is dropped.
void actVarMembers(SimToken*&) {
    SimList* list = ctxCurrent();
    if (var.declaring) {
        for (const SimToken* t = list->first; t; t = t->next) {
            if (t->code == tcString) continue;
            const Variable* v = varFind(t->text);
            if (!v) errFatal(smUnknownSymbol, t->text ? t->text : "");
            var.members += v->members->count;
            if (var.members > memberLimit) errFatal(smMemory, "allocating variable list");
            SimList* copy = varCopyMembers(*v, (t->flags & tokPositive) == 0);
            tokListJoin(var.declaring->members, copy);
            tokListFreeHead(copy);
        }
    }
    var.declaring = nullptr;
    tokListClear(list);
    ctxPop();
}

// SET
// Inside a frame that does not take effect nothing is looked up.
void actSetTarget(SimToken*& tok) {
    var.target = nullptr;
    var.quotedSet = false;
    if (!isName(tok) || !stmtActive()) return;
    var.target = targetOf(tok);
    var.target->text.clear();
}

void actSetText(SimToken*& tok) {
    if (!var.target || !tok || !tok->text) return;
    if (const MacroArg* arg = macArgument(tok->text)) {
        if (arg->code == tcQuote || arg->code == tcDQuote) {
            setNumber(*var.target, arg->text.c_str(), arg->code == tcDQuote);
            return;
        }
        var.target->text += arg->text;
        return;
    }
    var.target->text += tok->text;
}

void actSetEnd(SimToken*&) {
    Variable* v = var.target;
    var.target = nullptr;
    if (!v || var.quotedSet || !stmtActive()) return;
    if (static_cast<int>(v->text.size()) != memberCount(*v))
        errFatal(smSyntax, ("bad width for constant: " + v->text).c_str());
    bool integer = true;
    uint32_t value = 0;
    for (char c : v->text) {
        const uint16_t code = setCode(c);
        if (code == 0) errFatal(smSyntax, ("bad value in set constant: " + std::string(1, c)).c_str());
        integer = integer && (code == tv0 || code == tv1 || code == tvH || code == tvL);
        value = value << 1 | (code == tv1 || code == tvH ? 1u : 0u);
    }
    v->kind = integer ? varInteger : varLetters;
    v->value = integer ? value : 0;
    assignMembers(*v, v->text);
}

void actSetNumber(SimToken*& tok) {
    if (var.target && tok && tok->code == tcValue) setNumber(*var.target, tok->text, ctlLevelsQuote());
}

// COMP
void actCompTarget(SimToken*& tok) {
    var.target = nullptr;
    clearExpression();
    strMarkCall();
    if (isName(tok) && stmtActive()) {
        var.target = targetOf(tok);
        var.target->text.clear();
    }
}

void actCompOperator(SimToken*& tok) {
    if (!tok) return;
    if (tok->code != tcBang) reduceDownTo(binding(tok->code));
    var.operators.push_back(newNode(tok->code, 0));
}

void actCompOperand(SimToken*& tok) {
    if (!isName(tok)) return;
    if (!var.target) {
        placeNumber(0);
        return;
    }
    const char* name = tok->text;
    if (const MacroArg* arg = macArgument(name)) {
        if (arg->code != tcValue) {
            placeNumber(argumentNumber(*arg));
            return;
        }
        name = arg->text.c_str();
    }
    if (const ForLoop* loop = ctlFindLoop(name)) {
        placeNumber(loop->current);
        return;
    }
    const Variable* v = varFind(name);
    if (!v) errFatal(smUnknownSymbol, name);
    placeNumber(integerOf(*v));
}

void actCompNumber(SimToken*& tok) {
    uint32_t value = 0;
    if (tok && !varDecimal(tok->text, UINT32_MAX, &value))
        errFatal(smSyntax, "operands should have a valid integer value");
    placeNumber(value);
}

void actCompOpen(SimToken*& tok) {
    if (!tok || tok->code != tcLParen) return;
    var.operators.push_back(newNode(tcLParen, 0));
    ++var.open;
}

void actCompClose(SimToken*&) {
    if (var.open == 0) errFatal(smSyntax, "misplaced right parenthesis in expresion");
    reduceDownTo(0);
    var.operators.pop_back();  // its '('
    --var.open;
}

void actCompEnd(SimToken*&) {
    Variable* v = var.target;
    var.target = nullptr;
    if (v && stmtActive()) {
        if (var.operands.empty()) errFatal(1011, saActions);
        if (var.open > 0) errFatal(smSyntax, "missing right parentheses");
        reduceDownTo(0);
        v->value = evaluate(var.operands.back());
        v->kind = varInteger;
        const SimToken* first = v->members->first;
        const OrderEntry* column = first ? varColumn(first->text) : nullptr;
        if (first && !column) errFatal(smUnknownSymbol, first->text ? first->text : "");
        const bool levels = column && column->symbol && (column->symbol->flags & tfLhsv) != 0;
        v->text = digits(v->value, memberCount(*v), levels ? 'L' : '0', levels ? 'H' : '1');
        assignMembers(*v, v->text);
    }
    clearExpression();
    strCutToCallMark();
}
