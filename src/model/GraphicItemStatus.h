#pragma once
// Bits of the 64-bit status word of every model item. Bits not listed belong to the classes using them.

#include <cstdint>

enum GraphicItemStatus : uint64_t {
    GIS_SELECTED = 0x1,
    GIS_HIDDEN = 0x2,
    GIS_ARRAY = 0x10,
    GIS_NO_SELECT_ALL = 0x20,
    GIS_LOCKED = 0x20,  // on tracks: locked (left out of select-all as well)
    GIS_MOVING = 0x40,
    GIS_TICKED = 0x80,
    GIS_HIGHLIGHT = 0x100,
    GIS_BATCH_INSERT = 0x100000000ULL,
    GIS_BATCH_REMOVE = 0x200000000ULL,
    GIS_LAYOUT = 0x400000000ULL,  // on the main timeline while a block layout pass runs
    GIS_SELECT_ALL = 0x800000000ULL,
    GIS_BATCH_CONNECT = 0x1000000000ULL,  // on the timeline while links are (un)registered
    GIS_BOOKMARK_EDIT = 0x2000000000ULL,
};
