#pragma once
// The room the items of a pop-up button's open list need, and the list made that wide.

class QComboBox;

// The width item `index` of `popup`'s open list needs: its text's width and what the list's
// delegate puts beside a text (check column, margins), as the delegate tells it for a text of that
// width. The style's least width of a menu item is not counted: it is no room the text needs.
int PopupListItemNeed(const QComboBox* popup, int index);

// The open list at least as wide as its widest item needs (at most the screen's width), its frame
// and its scroll bar counted. Call again after the items or the font change (or just before the list
// opens).
void FitPopupListToItems(QComboBox* popup);
