// Pass A's message texts, indexed by code.
#pragma once

constexpr int vaMessageCount = 54;
extern const char* const vaMessages[vaMessageCount];
