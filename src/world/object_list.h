#pragma once

#include "graphics/ordering_table.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Entry types of the field's object lists.
enum ObjectListType : std::int32_t {
    kObjectMapOrSphere = 0, // a map model or a trigger sphere
    kObjectPlayerOrCoin = 1,
    kObjectChara = 2, // a monster or a villager
};

// One placed object of a field: the object, its type, and the model index and table choice
// current when it was added. A list owns the objects of its entries.
struct ObjectListEntry {
    cOt* object = nullptr;
    std::int32_t type = kObjectMapOrSphere;
    std::int32_t modelIndex = 0;
    std::int32_t tableChoice = 0;
};

using ObjectList = std::vector<ObjectListEntry>;

// Empty a list from its first entry on, deleting the object of every entry whose type the
// list owns: types 0, 1 and 2 for the map and character lists, 0 and 1 for the sphere and
// item lists. Entries of other types are removed without deleting their objects.
void ClearObjectList(ObjectList& list);
void ClearItemList(ObjectList& list);

// Removes entry n of a map or character list, deleting its object as ClearObjectList does; the
// later entries move down by one. Nothing when n is not below the entry count.
void RemoveObjectListEntry(ObjectList& list, std::size_t n);

// The object of entry n; null when n, taken as unsigned, is not below the entry count.
cOt* GetListObject(const ObjectList& list, std::int32_t n);
