#pragma once
// The request and the answers of the selection windows, as their callers
// read them.
namespace tv::shell {

inline constexpr int kRequestSelect = 4;
inline constexpr int kResponseCompleted = 1;
inline constexpr int kResponseCancelled = 2;

}  // namespace tv::shell
