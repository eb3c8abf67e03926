#include "support/wait_until.h"

#include <thread> // with the clocks; <chrono> holds text that the CP932 build cannot encode

namespace testsupport {

bool WaitUntil(const std::function<bool()>& holds, int pollMilliseconds, int limitSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (!holds()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMilliseconds));
    }
    return true;
}

} // namespace testsupport
