#include "app/shutdown.h"

#include "core/input_devices.h"
#include "core/task.h"
#include "graphics/graphics_manager.h"
#include "sound/sound_device.h"
#include "sound/sound_manager.h"
#include "ui/now_loading_overlay.h"
#include "world/effect_list.h"

void ShutdownGame()
{
    GetEffectList().Clear();
    // The sound channels go before the tasks end, so that the scenes' last calls find empty
    // channel lists.
    GetSoundManager().DeleteChannels();
    ShutdownTasks();
    DestroyNowLoadingOverlay();
    g_graphicsManager.ReleaseAllSprites();
    g_graphicsManager.ReleaseAllTextures();
    ReleaseInputDevices();
    GetSoundDevice().Release();
    g_graphicsManager.Release();
}
