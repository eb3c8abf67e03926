#pragma once

// Ends every running task and releases the managers and devices in order. Each release
// skips what was never created, so it also runs after a failed start-up.
void ShutdownGame();
