/*
 * Changes the canvas size, frame rate and background colour of the current project and its player,
 * and rescales the timeline's clips when the canvas aspect changes. Execute stores the old values
 * on the first run; apply then writes either the old or the new side to the project and calls
 * changeCanvas before it hands rate and colour to the player. changeCanvas works with regions
 * given as fractions of the canvas: contentRegion measures one, and the ratio of its pixel widths
 * before and after becomes the clips' scale factor. Regions kept in the player's private part let
 * a later command tell whether the content has changed since the previous one.
 */
#include "player/SetPlayerPropertyCmd.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/CApplication.h"
#include "app/ProjectInfo.h"
#include "attr/CMediaAttribute.h"
#include "attr/CVideoAttribute.h"
#include "model/ImageFileBlock.h"
#include "model/MediaFileBlock.h"
#include "model/OverlayTrack.h"
#include "model/SubtitleTrack.h"
#include "model/TextEffectBlock.h"
#include "model/TitleBlock.h"
#include "model/VideoTrack.h"
#include "player/CPlayer.h"
#include "player/ClipAttributes.h"
#include "player/PlayerEffects.h"
#include "resource/SubtitleResource.h"
#include "vfilter/CVideoTransformer.h"

namespace {

constexpr double kSetPlayerPropertyCmdTol = 1e-6;

bool isVisualTrack(GraphicItem* track) {
    return dynamic_cast<VideoTrack*>(track) != nullptr || dynamic_cast<OverlayTrack*>(track) != nullptr ||
           dynamic_cast<SubtitleTrack*>(track) != nullptr;
}

// Calls fn for every block of the timeline's video, overlay and subtitle tracks.
template <typename Fn>
void forEachVisualBlock(GraphicItem* timeline, Fn fn) {
    for (int i = 0; i < timeline->GetChildCount(); ++i) {
        GraphicItem* track = timeline->GetChild(i);
        if (!isVisualTrack(track)) {
            continue;
        }
        for (int j = 0; j < track->GetChildCount(); ++j) {
            fn(track->GetChild(j));
        }
    }
}

// The result points at the clip's own transformer, not at a copy, so a change made through it
// alters the clip. Callers must expect null for blocks without one.
CVideoTransformer* clipTransformer(GraphicItem* block) {
    if (!isMediaOrPictureClip(block)) {
        return nullptr;
    }
    CMediaAttribute* media = mediaAttributeOf(block);
    auto* video = media != nullptr ? dynamic_cast<CVideoAttribute*>(media->getVideoAttribute()) : nullptr;
    return video != nullptr ? video->getTransformer() : nullptr;
}

// The placement of an editable title, built from its frame; null for any other block.
std::unique_ptr<CVideoTransformer> titleTransformer(GraphicItem* block, int32_t width, int32_t height) {
    if (dynamic_cast<TitleBlock*>(block) == nullptr && dynamic_cast<TextEffectBlock*>(block) == nullptr) {
        return nullptr;
    }
    auto* resourceBlock = dynamic_cast<BlockResource*>(block);
    auto* resource = dynamic_cast<SubtitleResource*>(resourceBlock->GetResource());
    if (resource == nullptr || resource->GetConfig() == nullptr || !resource->GetConfig()->IsEditor() ||
        resourceBlock->GetAttribute() == nullptr) {
        return nullptr;
    }
    const TitleFrameRecord frame = PlayerTitleFrame(resourceBlock->GetAttribute());
    auto transformer = std::make_unique<CVideoTransformer>();
    transformer->setBaseInfo(false, width, height, {width, height}, true);
    transformer->setSize(frame.width, frame.height);
    // The frame's x and y are its top left corner, while the transformer is given the centre: x
    // 0.2 with width 0.4 gives 0.4.
    transformer->setPos(frame.x + frame.width / 2.0, frame.y + frame.height / 2.0);
    transformer->setAngle(frame.angle);
    return transformer;
}

void growRegion(CanvasRegion& region, const CVideoTransformer& placement) {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
    placement.getMinXCorner(&minX);
    placement.getMinYCorner(&minY);
    placement.getMaxXCorner(&maxX);
    placement.getMaxYCorner(&maxY);
    const double halfW = std::max(std::fabs(std::min(maxX, 1.0) - 0.5), std::fabs(std::max(minX, 0.0) - 0.5));
    const double halfH = std::max(std::fabs(std::min(maxY, 1.0) - 0.5), std::fabs(std::max(minY, 0.0) - 0.5));
    region.w = std::max(region.w, 2.0 * halfW);
    region.h = std::max(region.h, 2.0 * halfH);
}

// Titles count towards the measured region but are not rescaled here, because clipTransformer
// returns null for them.
void setClipCanvas(GraphicItem* timeline, std::pair<int32_t, int32_t> size, double factor) {
    forEachVisualBlock(timeline, [&](GraphicItem* block) {
        if (CVideoTransformer* transformer = clipTransformer(block)) {
            transformer->setCanvasSize(size, factor);
        }
    });
}

}  // namespace

CanvasRegion contentRegion(GraphicItem* timeline, int32_t width, int32_t height) {
    CanvasRegion region;
    if (timeline == nullptr || width <= 0 || height <= 0) {
        return region;
    }
    const double aspect = static_cast<double>(width) / height;
    forEachVisualBlock(timeline, [&](GraphicItem* block) {
        if (CVideoTransformer* transformer = clipTransformer(block)) {
            growRegion(region, *transformer);
            // The ratio is set only once a block has counted, so a region without content keeps
            // its negative values, which changeCanvas tests for.
            region.ratio = aspect;
        } else if (auto title = titleTransformer(block, width, height)) {
            growRegion(region, *title);
            region.ratio = aspect;
        }
    });
    return region;
}

// Odd sizes are rounded up to even ones, so 1081 becomes 1082 and 1080 stays. The arrays are
// copied and need not outlive the call.
SetPlayerPropertyCmd::SetPlayerPropertyCmd(CApplication* app, CPlayer* owner, const int32_t size[2],
                                           const int32_t rate[2], const uint8_t colour[3])
    : newSize{size[0] + (size[0] & 1), size[1] + (size[1] & 1)},
      newRate{rate[0], rate[1]},
      application(app),
      player(owner) {
    std::copy(colour, colour + 3, newColour);
}

bool SetPlayerPropertyCmd::Execute(bool first) {
    ProjectInfo* project = application != nullptr ? application->GetCurrentProject() : nullptr;
    if (project == nullptr) {
        return false;
    }
    // The old values are read on the first run only. A redo must keep them, since undo has to
    // return to the state before that run.
    if (first) {
        if (IPlayerInfo* settings = project->GetPlayerInfo()) {
            settings->GetResolution(oldSize.first, oldSize.second);
            settings->GetFrameRate(oldRate.first, oldRate.second);
            settings->GetBackgroundColor(oldColour[0], oldColour[1], oldColour[2]);
        } else {
            oldSize = {project->width, project->height};
            oldRate = {project->frameRateNum, project->frameRateDen};
            oldColour[0] = project->red;
            oldColour[1] = project->green;
            oldColour[2] = project->blue;
        }
    }
    if (player != nullptr) {
        apply(first, false);
    }
    return true;
}

bool SetPlayerPropertyCmd::Unexecute() {
    ProjectInfo* project = application != nullptr ? application->GetCurrentProject() : nullptr;
    if (project == nullptr || player == nullptr) {
        return false;
    }
    // With first false, changeCanvas reuses the regions stored by the first run instead of
    // measuring again.
    apply(false, true);
    return true;
}

void SetPlayerPropertyCmd::apply(bool first, bool undo) {
    ProjectInfo* project = application->GetCurrentProject();
    const std::pair<int32_t, int32_t> size = undo ? oldSize : newSize;
    const std::pair<int32_t, int32_t> rate = undo ? oldRate : newRate;
    const uint8_t* colour = undo ? oldColour : newColour;
    IPlayerInfo* settings = project->GetPlayerInfo();
    project->width = size.first;
    project->height = size.second;
    if (settings != nullptr) {
        settings->SetResolution(size.first, size.second);
    }
    project->frameRateNum = rate.first;
    project->frameRateDen = rate.second;
    if (settings != nullptr) {
        settings->SetFrameRate(rate.first, rate.second);
    }
    project->red = colour[0];
    project->green = colour[1];
    project->blue = colour[2];
    if (settings != nullptr) {
        settings->SetBackgroundColor(colour[0], colour[1], colour[2]);
    }
    // changeCanvas picks its sizes from the same undo flag, so both calls must agree on the
    // direction.
    changeCanvas(first, undo);
    int32_t playerRate[2] = {rate.first, rate.second};
    player->setFrameRate(playerRate);
    player->setClearColor(colour[0], colour[1], colour[2]);
}

void SetPlayerPropertyCmd::changeCanvas(bool first, bool undo) {
    CPlayerPrivate& priv = player->getPrivate();
    const std::pair<int32_t, int32_t> from = undo ? newSize : oldSize;
    const std::pair<int32_t, int32_t> to = undo ? oldSize : newSize;
    if (first) {
        CanvasRegion measured = contentRegion(player->getTimeline(), from.first, from.second);
        // If the content still measures as the last change left it, this change continues a
        // series: the exact fitted region replaces the measured one and originRegion stays.
        // Otherwise the content was altered in between, and the measured region starts a new
        // series.
        if (measured.sameAs(priv.lastContentRegion)) {
            measured = priv.lastFittedRegion;
        } else {
            priv.originRegion = measured;
        }
        oldRegion = newRegion = measured;
    }
    // On the first run both regions are still equal; newRegion gets its final value further down,
    // and redo and undo then read the stored pair.
    const CanvasRegion fromRegion = undo ? newRegion : oldRegion;
    const CanvasRegion toRegion = undo ? oldRegion : newRegion;

    // The player's resolution changes even when the checks below leave the clips alone. Those
    // checks also keep zero out of the divisions that follow.
    player->setResolution(to.first, to.second);
    GraphicItem* timeline = player->getTimeline();
    if (player->getPlayerInfo() == nullptr || fromRegion.w <= 0.0 || fromRegion.h <= 0.0 || timeline == nullptr ||
        from.first <= 0 || from.second <= 0 || to.first <= 0 || to.second <= 0) {
        return;
    }
    const double fromAspect = static_cast<double>(from.first) / from.second;
    const double toAspect = static_cast<double>(to.first) / to.second;
    if (std::fabs(fromAspect - toAspect) < kSetPlayerPropertyCmdTol) {
        // Regions are fractions of the canvas, so an equal aspect carries the region over as it
        // is, without a new measurement.
        priv.lastFittedRegion = priv.lastContentRegion = toRegion;
        setClipCanvas(timeline, to, static_cast<double>(to.first / from.first));
        return;
    }
    const double fromPixW = fromRegion.w * from.first;
    CanvasRegion target;
    double newPixW = 0.0;
    // Redo and undo take the stored target, so undo applies the inverse factor: if the first run
    // scaled 960 pixels to 1080, undo scales by 960 / 1080.
    if (!first) {
        target = toRegion;
        newPixW = target.w * to.first;
    } else if (std::fabs(priv.originRegion.ratio - toAspect) < kSetPlayerPropertyCmdTol) {
        // Back at the aspect where the series began, the original region is used instead of a new
        // fit. A region of width 0.5 on 1920x1080 grows to 1.0 on 1080x1080; on return, a fit
        // would fill the canvas with 1920 pixels, while the origin gives back 960.
        target = priv.originRegion;
        newPixW = priv.originRegion.w * to.first;
    } else {
        const double fromPixH = fromRegion.h * from.second;
        double newPixH = fromPixH;
        newPixW = fromPixW;
        if (fromPixW >= kSetPlayerPropertyCmdTol && fromPixH >= kSetPlayerPropertyCmdTol) {
            // The region keeps its pixel aspect and is fitted inside the new canvas. A 960x540
            // region has a = 1.78; on 1080x1080 that is wider than 1, so the width becomes 1080
            // and the height 607.5, and the clips scale by 1080 / 960 = 1.125.
            const double a = fromPixW / fromPixH;
            if (a > toAspect) {
                newPixW = to.first;
                newPixH = to.first / a;
            } else {
                newPixW = a * to.second;
                newPixH = to.second;
            }
        }
        target = {toRegion.cx, toRegion.cy, newPixW / to.first, newPixH / to.second, toAspect};
    }
    if (first) {
        newRegion = target;
    }
    setClipCanvas(timeline, to, newPixW / fromPixW);
    priv.lastFittedRegion = target;
    // Measured after the clips have been rescaled, because the next command compares its own
    // measurement with this one. The fitted region is kept beside it as the exact value to
    // continue from.
    priv.lastContentRegion = contentRegion(timeline, to.first, to.second);
}
