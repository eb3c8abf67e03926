#pragma once

// The GL driver keeps a few allocations of its own for good and may be unloaded before the
// leak check can name them; leaks are checked by the recording-backend tests instead.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define GL_DRIVER_LEAKS_BEGIN() __lsan_disable()
#define GL_DRIVER_LEAKS_END() __lsan_enable()
#else
#define GL_DRIVER_LEAKS_BEGIN()
#define GL_DRIVER_LEAKS_END()
#endif
