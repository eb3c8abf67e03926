#pragma once

#include "graphics/graphics_manager.h"
#include "graphics/model_data.h"
#include "graphics/shader_effect.h"
#include "graphics/xmodel.h"

#include <memory>
#include <vector>

namespace graphicstest {

// The models a test loads and the objects that show them, for a fixture to derive from
// next to its device fixture.
class ModelObjects {
protected:
    // A new object showing model `model` with the skinned effect, updated once.
    cXmodel& Attach(int model)
    {
        objects.push_back(std::make_unique<cXmodel>());
        cXmodel& x = *objects.back();
        x.AttachModel(g_graphicsManager.device, models.at(model).model.get());
        x.skinnedEffect = skinned;
        x.Update(g_graphicsManager.device);
        return x;
    }
    // The objects, then the models they show; before the device goes.
    void ReleaseModels()
    {
        objects.clear();
        models.Clear();
    }

    ModelList models;
    ShaderEffect* skinned = nullptr;
    std::vector<std::unique_ptr<cXmodel>> objects;
};

} // namespace graphicstest
