#include "player/TransitionLayout.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "model/TransitionBlock.h"
#include "player/PlayerEffects.h"
#include "player/SourceMap.h"

namespace {

constexpr double kFrozenLength = 0.001;  // seconds of footage a frozen frame shows

// How a window longer than the available footage is filled: with a still frame, with footage
// beyond the cut, or by slowing down. Other values take the default branch in LayoutOne, which
// leaves each side as one piece.
enum TransitionType { HOLD = 0, OVERLAP = 1, SLOW = 2 };

double Length(const PlayerSource* source) {
    return source->getFileDuration();
}

// A copy of `source` showing its last (or first) millisecond, slowed down to fill `fill` seconds.
PlayerSource* FrozenFrame(const PlayerSource* source, bool last, double fill) {
    PlayerSource* frozen = source->clone();
    const double length = Length(frozen);
    if (last) {
        frozen->adjustEnds(length - kFrozenLength, 0.0);
    } else {
        frozen->adjustEnds(0.0, -(length - kFrozenLength));
    }
    // Playing time is length divided by speed, so 0.001 s at speed 0.001 / 0.5 = 0.002 fills 0.5
    // s. `fill` must be above zero; callers pass at least the time tolerance.
    frozen->setSpeed(kFrozenLength / fill);
    return frozen;
}

// Cuts `source` to [from, to] of its own length (offsets on its content axis).
void KeepPart(PlayerSource* source, double from, double to) {
    source->adjustEnds(from, to - Length(source));
}

void Detach(PlayerSource* piece, bool atEnd) {
    if (auto* video = dynamic_cast<VideoSource*>(piece)) {
        video->detachEffects(atEnd);
    }
}

// Each list is in playing order, as Place and the detaching in LayoutOne rely on it.
struct Pieces {
    std::vector<PlayerSource*> outgoing;
    std::vector<PlayerSource*> incoming;
};

// The outgoing side plays out and then holds its last frame, while the incoming side holds its
// first frame and then plays. With d = 2 and 1 s on each side, that gives 1 s of footage plus a 1
// s still, and a 1 s still plus 1 s of footage.
Pieces HoldPieces(PlayerSource* f2, PlayerSource* g2, double d) {
    Pieces pieces;
    pieces.outgoing.push_back(f2);
    if (d - Length(f2) >= kTimeTolerance) {
        pieces.outgoing.push_back(FrozenFrame(f2, true, d - Length(f2)));
    }
    if (d - Length(g2) >= kTimeTolerance) {
        // The full clip is kept in `q2` before `g2` shrinks to the still, and the fill is measured
        // on `q2` because `g2` is by then only 1 ms long.
        PlayerSource* q2 = g2->clone();
        const double length = Length(g2);
        g2->adjustEnds(0.0, -(length - kFrozenLength));
        g2->setSpeed(kFrozenLength / (d - Length(q2)));
        pieces.incoming = {g2, q2};
    } else {
        pieces.incoming = {g2};
    }
    return pieces;
}

// Extends the outgoing side with footage after its cut, freezing the last frame if that runs out,
// then splits it at the window's middle. With d = 2, 1 s in the window and 0.4 s behind it, the
// pieces last 1, 0.4 and 0.6 s.
std::vector<PlayerSource*> OverlapOutgoing(PlayerSource* f2, double d) {
    PlayerSource* frozen = nullptr;
    const double after = f2->getTailRange().second;
    if (Length(f2) + after > d - kTimeTolerance) {
        f2->adjustEnds(0.0, d - Length(f2));
    } else {
        f2->adjustEnds(0.0, after);
        // Taken before the split below, while `f2` still ends on the last available frame.
        frozen = FrozenFrame(f2, true, d - Length(f2));
    }
    std::vector<PlayerSource*> pieces;
    if (Length(f2) - d / 2 >= kTimeTolerance) {
        PlayerSource* second = f2->clone();
        second->adjustEnds(d / 2, 0.0);
        KeepPart(f2, 0.0, d / 2);
        pieces = {f2, second};
    } else {
        pieces = {f2};
    }
    if (frozen != nullptr) {
        pieces.push_back(frozen);
    }
    return pieces;
}

// Mirrors the outgoing side, using footage before the source's file start. With d = 2, 1 s in the
// window and 0.4 s before it, the pieces are a 0.6 s still, 0.4 s and 1 s, so the split again
// falls at the middle.
std::vector<PlayerSource*> OverlapIncoming(PlayerSource* g2, double d) {
    PlayerSource* frozen = nullptr;
    const double before = g2->getFileStart();
    if (Length(g2) + before > d - kTimeTolerance) {
        // The first argument is negative when the clip is too short, which moves its start
        // earlier: 1 - 2 = -1 adds one second in front.
        g2->adjustEnds(Length(g2) - d, 0.0);
    } else {
        g2->adjustEnds(-before, 0.0);
        frozen = FrozenFrame(g2, false, d - Length(g2));
    }
    std::vector<PlayerSource*> pieces;
    if (frozen != nullptr) {
        pieces.push_back(frozen);
    }
    pieces.push_back(g2);
    if (Length(g2) - d / 2 >= kTimeTolerance) {
        PlayerSource* last = g2->clone();
        last->adjustEnds(Length(g2) - d / 2, 0.0);
        g2->adjustEnds(0.0, -d / 2);
        pieces.push_back(last);
    }
    return pieces;
}

std::vector<PlayerSource*> SlowPieces(PlayerSource* side, double d) {
    // A side with practically no footage gets 1 ms, so that the speed below doesn't come out as
    // zero, by which Place would divide.
    if (Length(side) < kTimeTolerance) {
        side->adjustEnds(0.0, kFrozenLength);
    }
    const double length = Length(side);
    // Set before cloning so both halves share it: 1 s over d = 2 runs at 0.5, and each 0.5 s half
    // lasts 1 s.
    side->setSpeed(length / d);
    PlayerSource* second = side->clone();
    KeepPart(side, 0.0, length / 2);
    KeepPart(second, length / 2, length);
    return {side, second};
}

// Places the pieces one after the other from `start` on the parent axis.
void Place(const std::vector<PlayerSource*>& pieces, double start) {
    double at = start;
    for (PlayerSource* piece : pieces) {
        piece->setStart(at);
        at += Length(piece) / piece->getSpeed();
    }
}

PlayerSource* EmptyPiece(double start, double d) {
    auto* empty = new VideoSource(nullptr, nullptr, nullptr, nullptr, nullptr);
    empty->setTimes(start, d, 0.0, d);
    return empty;
}

// Cuts both neighbours at the window and fills it. The originals are shortened in place and only
// clones are split, so a source that is `to` of one transition and `from` of the next stays valid
// for both.
void LayoutOne(SourceTrack* track, SourceTrack* sub, VEffectSource* transition) {
    PlayerSource* from = transition->getFrom();
    PlayerSource* to = transition->getTo();
    const double d = transition->getFileDuration();
    const int type = transition->layoutKind();
    if (from != nullptr && to != nullptr) {
        // Between two sources the window is centred on the incoming start: with `to` at 10 and d =
        // 2 it runs from 9 to 11. With one side only, the transition keeps its own start.
        transition->setStart(to->getStart() - d / 2);
    }
    const double tStart = transition->getStart();
    const double tEnd = tStart + d;
    PlayerSource* f2 = nullptr;
    PlayerSource* g2 = nullptr;
    if (from != nullptr) {
        // Cloned before trimming, since the clone needs the part that `from` loses.
        f2 = from->clone();
        from->adjustEnds(0.0, -(from->getEnd(false) - tStart));
        f2->adjustEnds(tStart - f2->getStart(), 0.0);
    }
    if (to != nullptr) {
        g2 = to->clone();
        to->adjustEnds(tEnd - to->getStart(), 0.0);
        g2->adjustEnds(0.0, -(g2->getEnd(false) - tEnd));
    }
    if (f2 == nullptr) {
        // With no outgoing source, an empty piece takes up the window on the track.
        track->addSource(EmptyPiece(tStart, d));
        sub->addSource(g2);
    } else if (g2 == nullptr) {
        track->addSource(f2);
        sub->addSource(EmptyPiece(tStart, d));
    } else {
        Pieces pieces;
        switch (type) {
            case HOLD:
                pieces = HoldPieces(f2, g2, d);
                break;
            case OVERLAP:
                pieces.outgoing = OverlapOutgoing(f2, d);
                pieces.incoming = OverlapIncoming(g2, d);
                break;
            case SLOW:
                pieces.outgoing = SlowPieces(f2, d);
                pieces.incoming = SlowPieces(g2, d);
                break;
            default:
                pieces.outgoing = {f2};
                pieces.incoming = {g2};
                break;
        }
        Place(pieces.outgoing, tStart);
        Place(pieces.incoming, tStart);
        for (PlayerSource* piece : pieces.outgoing) {
            track->addSource(piece);
        }
        for (PlayerSource* piece : pieces.incoming) {
            sub->addSource(piece);
        }
        // The first outgoing piece stays attached to the start of the cut clip; the pieces after
        // it are detached at their end.
        for (size_t i = 1; i < pieces.outgoing.size(); ++i) {
            Detach(pieces.outgoing[i], true);
        }
        Detach(pieces.incoming[0], false);
        if (pieces.incoming.size() > 2) {
            Detach(pieces.incoming[1], false);
        }
    }
    transition->setInnerTrack(sub, true);
    track->addCarrier(transition);
}

thread_local size_t tLayouts = 0;

// A stand-in with a source's times alone: the layout run over stand-ins places its pieces exactly
// where the real layout will, at a fraction of its cost (no media, no speed, no effects).
class Span : public PlayerSource {
public:
    explicit Span(const PlayerSource& of) { copyTimes(of); }
    PlayerSource* clone() const override { return new Span(static_cast<const PlayerSource&>(*this)); }
    void watch(ItemWatcher* /*watcher*/) override {}
};

// The end the track has once its prepared transitions are laid out: the layout of stand-ins.
double EndAfterLayout(SourceTrack* track) {
    SourceTrack spans;  // owns the stand-ins and their pieces (no lanes are built)
    // Each source's stand-in, found by the source's address (one block for all, no node each).
    std::vector<std::pair<const PlayerSource*, PlayerSource*>> standIn;
    standIn.reserve(track->sources().size());
    for (PlayerSource* source : track->sources()) {
        auto* span = new Span(*source);
        standIn.emplace_back(source, span);
        spans.addSource(span);
    }
    // Sorted by address, as the binary search below requires.
    std::sort(standIn.begin(), standIn.end());
    const auto standInOf = [&standIn](const PlayerSource* source) -> PlayerSource* {
        const auto found = std::lower_bound(standIn.begin(), standIn.end(), source,
                                            [](const auto& entry, const PlayerSource* key) { return entry.first < key; });
        return found != standIn.end() && found->first == source ? found->second : nullptr;
    };
    // One stand-in transition serves every transition in turn: the layout keeps only its address
    // among the carriers, which this track never reads.
    VEffectSource copy(nullptr, 0.0);
    for (PlayerSource* source : track->transitions()) {
        auto* transition = dynamic_cast<VEffectSource*>(source);
        if (transition == nullptr || transition->layoutKind() < 0) {
            continue;
        }
        copy.copyTimes(*transition);
        copy.setLayoutKind(transition->layoutKind());
        copy.setFrom(standInOf(transition->getFrom()));
        copy.setTo(standInOf(transition->getTo()));
        LayoutOne(&spans, spans.subTrack(), &copy);
    }
    return spans.latestSourceEnd();
}

// Reads from the model which transitions are laid out, and how; true when any is.
bool PrepareKinds(SourceTrack* track) {
    bool any = false;
    for (PlayerSource* source : track->transitions()) {
        auto* transition = dynamic_cast<VEffectSource*>(source);
        if (transition == nullptr) {
            continue;
        }
        if (transition->getFileDuration() < kTimeTolerance ||
            dynamic_cast<TransitionBlock*>(transition->getItem()) == nullptr ||
            (transition->getFrom() == nullptr && transition->getTo() == nullptr) || track->sources().empty()) {
            transition->setLayoutKind(VEffectSource::kLayoutSkipped);
            continue;
        }
        const int type = playerEffects().transitionType(transition->getEffect());
        // A negative type falls back to OVERLAP, because a negative kind would be passed over by
        // the layout.
        transition->setLayoutKind(type < 0 ? OVERLAP : type);
        any = true;
    }
    // Also written when nothing qualifies, which clears a flag left by an earlier preparation.
    track->setTransitionsPending(any);
    return any;
}

}  // namespace

double prepareTransitions(SourceTrack* track) {
    if (track == nullptr) {
        return 0.0;
    }
    // With nothing to lay out, the sources already give the end, and the track's stored end is
    // left as it is.
    if (!PrepareKinds(track)) {
        return track->latestSourceEnd();
    }
    const double end = EndAfterLayout(track);
    track->setEnd(end);
    return end;
}

void layoutTransitions(SourceTrack* track) {
    if (track == nullptr) {
        return;
    }
    // A copy, because the loop below adds sources and carriers to the track while it walks the
    // transitions.
    const std::vector<PlayerSource*> transitions = track->transitions();
    for (PlayerSource* source : transitions) {
        auto* transition = dynamic_cast<VEffectSource*>(source);
        if (transition != nullptr && transition->layoutKind() == VEffectSource::kLayoutUnprepared) {
            // One call reads the kinds of all the track's transitions, so the search can stop at
            // the first unprepared one.
            PrepareKinds(track);
            break;
        }
    }
    if (!track->transitionsPending()) {
        return;
    }
    // Cleared before the work, so a repeated call returns early instead of cutting the shortened
    // sources again.
    track->setTransitionsPending(false);
    ++tLayouts;
    SourceTrack* sub = track->subTrack();
    for (PlayerSource* source : transitions) {
        auto* transition = dynamic_cast<VEffectSource*>(source);
        if (transition != nullptr && transition->layoutKind() >= 0) {
            LayoutOne(track, sub, transition);
        }
    }
    // Done once, after the last transition has put its pieces on the sub track.
    sub->buildLists();
}

size_t transitionLayoutsOnThisThread() {
    return tLayouts;
}
