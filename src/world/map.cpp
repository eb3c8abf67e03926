/*
 * Updates through cXmodel directly, bypassing whatever cChara's own Update would do.
 */
#include "world/map.h"

void cMap::Update()
{
    cXmodel::Update(device);
}
