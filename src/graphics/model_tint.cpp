/*
 * Keeps one tint reader for all models, with an untinted default.
 */
#include "graphics/model_tint.h"

namespace {

ModelTintReader g_tintReader = nullptr;

} // namespace

void SetModelTintReader(ModelTintReader reader)
{
    g_tintReader = reader;
}

ModelTint ReadModelTint()
{
    return g_tintReader ? g_tintReader() : ModelTint {};
}
