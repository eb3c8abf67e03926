#pragma once

#include <string>

namespace plat {

// A lock that only one process at a time can hold, named by a CP932 string (the game uses
// its window title). It is an exclusive flock on a file, so the system frees it when the
// holder ends, however it ends. The file lies in $XDG_RUNTIME_DIR (else /tmp) and is named
// from a hash of the name; VALNERIA_LOCK_PATH, when set, is the path used instead.
struct InstanceLock;

// Opens the lock without taking it; null when its file cannot be opened (the reason goes
// to stderr).
InstanceLock* CreateInstanceLock(const char* nameCp932);

// Takes the lock without waiting: true when this lock now holds it (or held it already),
// false when another holder has it.
bool TryAcquireInstanceLock(InstanceLock* lock);

// Gives the lock up, if held, and frees the object. Null does nothing.
void CloseInstanceLock(InstanceLock* lock);

// The file path that CreateInstanceLock uses for this name.
std::string InstanceLockPath(const char* nameCp932);

} // namespace plat
