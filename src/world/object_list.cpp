/*
 * Deletes and looks up the entries of the field's object lists, with ownership decided by entry
 * type.
 */
#include "world/object_list.h"

namespace {

void DeleteOwned(ObjectListEntry& entry, std::int32_t lastOwnedType)
{
    // The range test relies on the type values being consecutive from 0.
    if (entry.object && entry.type >= kObjectMapOrSphere && entry.type <= lastOwnedType)
        delete entry.object;
}

void ClearOwning(ObjectList& list, std::int32_t lastOwnedType)
{
    for (ObjectListEntry& entry : list)
        DeleteOwned(entry, lastOwnedType);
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

void RemoveObjectListEntry(ObjectList& list, std::size_t n)
{
    if (n >= list.size())
        return;
    const auto entry = list.begin() + static_cast<std::ptrdiff_t>(n);
    // Must come before the erase, which drops the pointer.
    DeleteOwned(*entry, kObjectChara);
    list.erase(entry);
}

cOt* GetListObject(const ObjectList& list, std::int32_t n)
{
    // As unsigned, -1 becomes 4294967295, so one comparison rejects negative and too large
    // indexes.
    const auto index = static_cast<std::uint32_t>(n);
    return index < list.size() ? list[index].object : nullptr;
}
