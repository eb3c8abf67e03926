#pragma once

#include <functional>

// Waits on things that run beside a test at their own pace (a child process, a worker
// thread, an audio device). They are waited for until they have done what the test needs,
// however slow or busy the machine; the guard only ends a wait on a real hang. It lies
// above the per-test timeout of every test preset (CMakePresets.json: 300 s, and 600 s
// for the sanitizers), so under ctest that timeout ends a hang first; the whole-game runs
// have a longer timeout (tests/CMakeLists.txt) and watchdogs of their own.
namespace testsupport {

inline constexpr int kHangGuardSeconds = 900;

// Asks `holds` every `pollMilliseconds` until it is true (true), or until `limitSeconds`
// have passed (false: the last answer was still no).
bool WaitUntil(
    const std::function<bool()>& holds, int pollMilliseconds = 5, int limitSeconds = kHangGuardSeconds);

} // namespace testsupport
