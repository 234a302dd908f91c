// State machines: SEQUENCE, SEQUENCED, SEQUENCEJK, SEQUENCERS, SEQUENCET and
// CONDITION. The transitions of a block are recorded while it is read and
// turned into generated APPEND statements at its closing brace.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "reader/pools.h"

struct LibraryContext;
struct SymbolNode;

// Kinds of a transition's NEXT part.
constexpr uint8_t seqNoNext = 0;
constexpr uint8_t seqNext = 1;         // NEXT n
constexpr uint8_t seqIfNext = 2;       // IF c NEXT n
constexpr uint8_t seqDefaultNext = 5;  // DEFAULT NEXT n
// Kinds of its OUT part.
constexpr uint8_t seqNoOut = 0;
constexpr uint8_t seqOut = 1;             // OUT vars
constexpr uint8_t seqIfOut = 2;           // IF c OUT vars
constexpr uint8_t seqNextOut = 3;         // NEXT n OUT vars
constexpr uint8_t seqIfNextOut = 4;       // IF c NEXT n OUT vars
constexpr uint8_t seqDefaultOut = 5;      // DEFAULT OUT vars
constexpr uint8_t seqDefaultNextOut = 6;  // DEFAULT NEXT n OUT vars

// What the equations of one register input are written for: the register
// kind and the extension of the input.
struct SeqDescriptor {
    uint16_t kind = 0;
    const char* ext = "";  // interned; "" for none
};

// The machine being read and generated. Descriptors 0 and 1 serve the
// next-state equations and the registered outputs, descriptor 3 the
// combinational outputs.
struct SeqMachine {
    bool condition = false;       // a CONDITION block: no state bits
    uint32_t present = 0;         // the current present state
    bool presentSeen = false;
    bool conditionOpen = false;   // an IF's expression has not been ended yet
    TokenList* stateBits = nullptr;
    int count = 0;                // transitions recorded (poolArrays.trans)
    // The recorded transitions of each present state, in source order.
    std::unordered_map<uint32_t, std::vector<int>> byPresent;
    int cursor = 0;               // the transition being generated
    int nextCount = 0, regCount = 0;  // equations per next state / per registered output
    int nextDone = 0, nextLimit = 0;  // phases of the transition being generated
    int regDone = 0, regLimit = 0;
    int combDone = 0, combLimit = 0;
    SeqDescriptor desc[4];
    bool ifNextGenerated = false;  // a next-state equation of an IF ... NEXT was generated
};
const SeqMachine& seqMachine();

void seqReset();

// The grammar actions.
void seqBegin(TokenNode* token);
void seqBeginD(TokenNode* token);
void seqBeginJK(TokenNode* token);
void seqBeginRS(TokenNode* token);
void seqBeginT(TokenNode* token);
void seqBeginCondition(TokenNode* token);
void seqStateVars();
void seqPresentState();
void seqIfCondition(TokenNode* token);
void seqNextKind(TokenNode* token, int kind);
void seqOutKind(TokenNode* token, int kind);
void seqNextState();
void seqOutputVars();
void seqEndTransition(TokenNode* token);
// The closing brace, and the generator loop it starts: one statement per
// seqEmitNext, ".nsq" after a transition's last, ".esq" after the last one.
void seqEndBlock(TokenNode* token);
void seqEmitNext();
void seqNextTransition(TokenNode* token);
void seqFinish(TokenNode* token);

// The descriptors and equation counts an untyped SEQUENCE takes from its
// device; fatal 36 when the device has no synchronous state machines.
void seqUseDevice(const LibraryContext* device);

// The generated statements of transition i (without the machine's own
// checks), as the generator puts them in front of the parser:
//   append [bits.e] = .odel 'h'excitation & present-term [& cond | default-term] .fdel ;
//   append [outputs.e] = .odel 'h'value [& present-term] [& cond | default-term] .fdel ;
TokenList* seqNextStateEquation(int i, const SeqDescriptor& d);
TokenList* seqOutputEquation(int i, const SeqDescriptor& d);
// The value a register input of the kind gets on the way from ps to ns;
// an unknown kind is queued error 29 naming ext, and gives ns.
uint32_t seqExcitation(int kind, uint32_t ps, uint32_t ns, const char* ext);
// The value the outputs of a list get for a register input of the kind.
uint32_t seqOutputValue(int kind, const TokenList* outputs, const char* ext);
// The term that is true in present state ps.
TokenList* seqPresentTerm(uint32_t ps);
