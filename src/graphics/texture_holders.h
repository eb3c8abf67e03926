#pragma once

struct TextureHandle;

// Textures that several owners take by name, some of them keeping the handle while no sprite
// shows it (a sky image not on screen). The texture manager frees a texture as soon as no
// sprite uses it, which would pull such a handle from under its owner. Owners that take a
// texture through AcquireTexture give it back through ReleaseAcquiredTexture: the texture is
// freed only when these owners brought it in (it was not loaded when the first of them took
// it), the last of them lets go and no sprite uses it. A texture that anyone else had loaded
// before is never freed here. Main thread only.
TextureHandle* AcquireTexture(const char* name);
// Gives back one hold; null and handles not taken through AcquireTexture are ignored.
void ReleaseAcquiredTexture(TextureHandle* handle);
