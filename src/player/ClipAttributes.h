#pragma once
// The attributes of a timeline block as the player reads them: the media attribute of a block that
// has one, its speed attribute, and whether the block is a media or picture clip.

class CMediaAttribute;
class CSpeedAttribute;
class GraphicItem;

// Null for null, for a block without attribute and for another kind of attribute.
CMediaAttribute* mediaAttributeOf(GraphicItem* block);
CSpeedAttribute* speedAttributeOf(GraphicItem* block);
// True for a media clip or a still picture on the timeline.
bool isMediaOrPictureClip(GraphicItem* block);
