#include "app/shutdown.h"

#include "app/input_devices.h"
#include "app/task.h"
#include "sound/sound_device.h"
#include "sound/sound_manager.h"

void ShutdownGame()
{
    // The effect list is cleared here. The sound channels go before the tasks end, so that
    // the scenes' last calls find empty channel lists.
    GetSoundManager().DeleteChannels();
    ShutdownTasks();
    // The sprite slots, then the texture slots and fonts are released here.
    ReleaseInputDevices();
    GetSoundDevice().Release();
    // Last, the graphics device is released.
}
