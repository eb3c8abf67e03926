#pragma once

struct TextureHandle;

// Texture sizes for layout; a texture that could not be loaded counts as 0 x 0, so the
// sprite it leaves untextured still gets a place.
int TextureWidth(const TextureHandle* texture);
int TextureHeight(const TextureHandle* texture);

// The left edge that centres `width` pixels on the virtual screen, from integer halves.
int CentredX(int width);
// The top edge that centres `height` pixels on the virtual screen, from integer halves.
int CentredY(int height);
