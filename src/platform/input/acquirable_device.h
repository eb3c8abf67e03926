#pragma once

namespace plat::input {

// Outcome of a device operation.
enum class Result {
    Ok,
    InputLost, // the device was taken away (focus lost, unplugged) since it was acquired
    NotAcquired, // the device is not acquired
    Failed, // the request was refused (a foreground device while the window is inactive)
};

// Foreground devices may only be acquired and read while the game window has the focus;
// losing the focus unacquires them. Background devices are read regardless.
enum class Cooperation { Foreground, Background };

// The acquisition rules every device shares.
class AcquirableDevice {
public:
    void SetCooperativeLevel(Cooperation cooperation) { cooperation_ = cooperation; }

    Result Acquire();
    void Unacquire() { acquired_ = false; }
    bool isAcquired() const { return acquired_; }

protected:
    // Ok when the device may be read now; a foreground device that lost the focus is
    // unacquired here and reports InputLost once.
    Result CheckReadable();

    // An unplugged device can never be acquired again.
    void MarkDisconnected();

private:
    bool MayBeAcquired() const;

    Cooperation cooperation_ = Cooperation::Background;
    bool acquired_ = false;
    bool connected_ = true;
};

} // namespace plat::input
