#pragma once

#include "ui/char_layer.h"

struct TextureHandle;

// An image on one layer: the record of the message window's images and of the script's
// character layers.
class cMenuButton {
public:
    // Releases the layer's sprite and, unless it is not owned, gives the image back to the
    // texture manager (freed once no sprite uses it); image := null.
    void FreeTexture();

    TextureHandle* image = nullptr;
    cCharLayer layer;
    bool notOwned = false; // the image belongs to someone else
};
