#pragma once
// Event codes delivered to the watchers of a GraphicItem, and the data each one carries.

enum GraphicItemEventType : int {
    GIET_CHILD_ADD = 1,     // data: the child or bookmark just added
    GIET_CHILD_REMOVE = 2,  // data: the child or bookmark about to be taken out
    GIET_RESIZE = 3,        // a block's duration changed
    GIET_MOVE = 4,          // a block's start, a bookmark's time or a track's index changed
    GIET_DESTROY = 5,       // first step of the destructor
    GIET_ORDER_CHANGE = 6,  // data: the moved child, or null after a sort
    GIET_TITLE_CHANGE = 7,
    GIET_STATUS_CHANGE = 8,  // the item's last-changed bits name the bits
    GIET_PARENT_CHANGE = 9,  // data: the old parent
    GIET_COLOR_CHANGE = 10,
    GIET_LENGTH_CHANGE = 11,  // content length of a track or of the timeline
    GIET_ATTRIBUTE_CHANGE = 12,
    GIET_VISIBLE_CHANGE = 13,
    GIET_RESOURCE_CHANGE = 14,   // data: the new resource
    GIET_TIMETABLE_CHANGE = 15,  // data: null or the new resource
    GIET_STREAM_CHANGE = 16,
    GIET_CONNECT_ADD = 17,  // the item's current connect names the link
    GIET_CONNECT_REMOVE = 18,
    GIET_RESOURCE_USED = 19,    // a resource got its first placed block
    GIET_RESOURCE_UNUSED = 20,  // a resource lost its last placed block
};
