// Pass A's message texts, indexed by code.
#pragma once

constexpr int vaMessageCount = 55;
extern const char* const vaMessages[vaMessageCount];
