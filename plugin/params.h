// Parameter texts that travel with a command: pairs of a name, "=" and a
// value, joined by "|".
#pragma once

#include <memory>
#include <string>
#include <vector>

struct TParameter {
    std::string Name;
    std::string Value;
};

using TParameterList = std::vector<TParameter>;

// Room of the value buffer and of the parameter cache, terminator included.
constexpr std::size_t parameterBufferSize = 64000;

// Fills the list from a parameter text. A pair without "=" is dropped, and
// so is a pair whose value does not fit the value buffer.
void ParseParameters(TParameterList& list, const std::string& text);
// The first parameter of that name (trimmed, any case), its value trimmed.
// A text is parsed once and kept; a text too long for the cache is parsed on
// every call.
bool GetParameter(const std::string& text, const std::string& name, std::string* value);
