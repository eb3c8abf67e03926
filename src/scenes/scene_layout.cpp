/*
 * Gives layout code texture sizes and centring offsets in whole pixels; each half is truncated
 * separately, so width 5 on a 640-pixel screen gives 320 - 2 = 318.
 */
#include "scenes/scene_layout.h"

#include "core/system_context.h"
#include "graphics/texture_handle.h"

int TextureWidth(const TextureHandle* texture)
{
    return texture ? texture->width : 0;
}

int TextureHeight(const TextureHandle* texture)
{
    return texture ? texture->height : 0;
}

int CentredX(int width)
{
    return GetSystemContext().screenWidth / 2 - width / 2;
}

int CentredY(int height)
{
    return GetSystemContext().screenHeight / 2 - height / 2;
}
