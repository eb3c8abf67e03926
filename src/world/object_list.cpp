#include "world/object_list.h"

namespace {

void ClearOwning(ObjectList& list, std::int32_t lastOwnedType)
{
    for (ObjectListEntry& entry : list) {
        if (entry.object && entry.type >= kObjectMapOrSphere && entry.type <= lastOwnedType)
            delete entry.object;
    }
    list.clear();
}

} // namespace

void ClearObjectList(ObjectList& list)
{
    ClearOwning(list, kObjectChara);
}

void ClearItemList(ObjectList& list)
{
    ClearOwning(list, kObjectPlayerOrCoin);
}

cOt* GetListObject(const ObjectList& list, std::int32_t n)
{
    const auto index = static_cast<std::uint32_t>(n);
    return index < list.size() ? list[index].object : nullptr;
}
