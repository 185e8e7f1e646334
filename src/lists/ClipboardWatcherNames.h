#pragma once

// The clipboard watcher's timer by its object name, which the tests find it by: the string never
// changes.
namespace lumarick::names::watcher {

inline constexpr char kTimer[] = "Timer1";

} // namespace lumarick::names::watcher
