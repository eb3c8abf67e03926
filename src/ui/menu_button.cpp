/*
 * Ends the sprite before touching the image handle, so the layer no longer uses it.
 */
#include "ui/menu_button.h"

#include "graphics/texture_manager.h"

void cMenuButton::FreeTexture()
{
    layer.Release();
    if (!notOwned)
        ReleaseTextureHandle(image);
    image = nullptr;
}
