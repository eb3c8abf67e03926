#include "play_channel.h"

#include "child_process.h"

#include <csignal>
#include <ctime>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace e2e {
namespace {

constexpr useconds_t kPollMicroseconds = 20000;

} // namespace

double MonotonicSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

SharedPlayChannel::SharedPlayChannel()
{
    void* shared
        = mmap(nullptr, sizeof(PlayChannel), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared != MAP_FAILED)
        channel_ = new (shared) PlayChannel;
}

SharedPlayChannel::~SharedPlayChannel()
{
    if (channel_) {
        channel_->~PlayChannel();
        munmap(channel_, sizeof(PlayChannel));
    }
}

bool AwaitChild(ChildProcess& child, const PlayChannel& channel, double hangSeconds)
{
    long lastFrames = -1;
    double lastProgress = MonotonicSeconds();
    while (child.Running()) {
        const long frames = channel.frames.load(std::memory_order_relaxed);
        if (frames != lastFrames) {
            lastFrames = frames;
            lastProgress = MonotonicSeconds();
        } else if (MonotonicSeconds() - lastProgress > hangSeconds) {
            child.Signal(SIGABRT);
            return false;
        }
        usleep(kPollMicroseconds);
    }
    return true;
}

} // namespace e2e
