#pragma once
// A player delegate that takes every report and does nothing with it: tests derive from it and
// override only the reports they look at.

#include "bridge/MediaPlayerWrapper.h"

class QuietPlayerDelegate : public MediaPlayerDelegate {
public:
    void onTimeChanged3(MediaPlayerWrapper*, double, double) override {}
    void onStateChanged(MediaPlayerWrapper*, int) override {}
    void onAspectChanged(MediaPlayerWrapper*, double, bool) override {}
    void onFileChoosed(MediaPlayerWrapper*, BlockResource*, bool) override {}
    void onExportAvalibleChanged(MediaPlayerWrapper*) override {}
    void onLongRunningMsg(MediaPlayerWrapper*, double, bool) override {}
    void onHistogramPaint(MediaPlayerWrapper*, const QPainterPath&, const QPainterPath&, const QPainterPath&) override {}
    void onFullScreenExited(MediaPlayerWrapper*) override {}
    void showGeomotryEditor() override {}
    void hiddenGeomotryEditor() override {}
    void showRefLines() override {}
};
