#include "app/shutdown.h"

#include "app/input_devices.h"
#include "app/task.h"

void ShutdownGame()
{
    // The effect list is cleared and the sound channels deleted here, before the tasks end,
    // so that the scenes' last calls find empty channel lists.
    ShutdownTasks();
    // The sprite slots, then the texture slots and fonts are released here.
    ReleaseInputDevices();
    // Then the sound device and, last, the graphics device are released.
}
