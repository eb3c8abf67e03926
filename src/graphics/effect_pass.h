#pragma once

#include "graphics/shader_effect.h"
#include "graphics/texture_manager.h"
#include "platform/gpu/device.h"

#include <cstdint>

// One draw of a 3D object through its effect, with lighting off: the technique, the
// world-view-projection matrix, the object's own parameters (`setParameters(fx)`), the
// texture when the effect takes one, the commit, then `drawCalls()` inside pass `pass`
// (skipped when the pass cannot begin), End and the effect's OnLostDevice. The effect must
// be loaded.
template <class SetParameters, class DrawCalls>
void DrawThroughEffect(gpu::Device* device, const ShaderEffect& effect, const dx::Matrix& wvp,
    TextureHandle* texture, std::uint32_t pass, SetParameters setParameters, DrawCalls drawCalls)
{
    dx::Effect* fx = effect.effect;
    fx->SetTechnique(effect.technique);
    fx->SetMatrix(effect.wvp, &wvp);
    setParameters(*fx);
    if (effect.texture)
        fx->SetTexture(effect.texture, GetHandleTexture(texture));
    fx->CommitChanges();
    device->SetRenderState(gpu::RenderState::Lighting, 0);
    fx->SetTechnique(effect.technique);
    fx->Begin(nullptr, 0);
    if (!gpu::Failed(fx->BeginPass(pass))) {
        drawCalls();
        fx->EndPass();
    }
    fx->End();
    fx->OnLostDevice();
    device->SetRenderState(gpu::RenderState::Lighting, 1);
}
