/*
 * Gates device reads on three facts: the acquired flag, the connection, and the shared window
 * focus. Acquire tests the last two once, and CheckReadable tests them again, because focus can
 * change between reads.
 */
#include "platform/input/acquirable_device.h"

#include "platform/input/event_state.h"

namespace plat::input {

bool AcquirableDevice::MayBeAcquired() const
{
    if (!connected_)
        return false;
    return cooperation_ == Cooperation::Background || GetEventState().focused;
}

Result AcquirableDevice::Acquire()
{
    if (!MayBeAcquired())
        return Result::Failed;
    acquired_ = true;
    return Result::Ok;
}

Result AcquirableDevice::CheckReadable()
{
    if (!acquired_)
        return Result::NotAcquired;
    if (!MayBeAcquired()) {
        acquired_ = false;
        return Result::InputLost;
    }
    return Result::Ok;
}

void AcquirableDevice::MarkDisconnected()
{
    connected_ = false;
}

} // namespace plat::input
