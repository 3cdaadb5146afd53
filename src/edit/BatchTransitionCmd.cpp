/*
 * Plans all junctions first and then applies or undoes them as one step. On the first Execute,
 * Plan walks the clips of the main video track according to the mode; PlaceOn takes a transition
 * from Pick, sizes it with Fit and adds a Junction to records_, while PlanRemoval adds records
 * that have no new transition. The track stays as it was until planning ends, so Fit measures
 * against the old transitions. Execute and Unexecute then walk the same records, which redo reuses
 * without planning again, and undone_ tells the destructor which transitions are left to the
 * command.
 */
#include "edit/BatchTransitionCmd.h"

#include <algorithm>
#include <cfloat>

#include "model/AbleVideoTrackBlock.h"
#include "model/GraphicItemHelper.h"
#include "model/MainTimeline.h"
#include "model/TransitionBlock.h"
#include "model/VideoTrack.h"
#include "resource/Resource.h"

namespace {
// Null passes through; in Fit it stands for the open side at the start or the end of the run.
BlockBase* OwnerOf(const AbleVideoTrackBlock* block) {
    return block != nullptr ? block->GetOwner() : nullptr;
}
}  // namespace

BatchTransitionCmd::BatchTransitionCmd(MainTimeline* timeline, const std::vector<Resource*>& all,
                                       const std::vector<Resource*>& favourites, int mode,
                                       GraphicItem* reference)
    : BatchTransitionCmd(timeline, all, favourites, mode, reference, std::random_device{}()) {}

BatchTransitionCmd::BatchTransitionCmd(MainTimeline* timeline, const std::vector<Resource*>& all,
                                       const std::vector<Resource*>& favourites, int mode,
                                       GraphicItem* reference, uint32_t seed)
    : all_(all),
      shuffled_(favourites),
      timeline_(timeline),
      mode_(mode),
      reference_(reference),
      generator_(seed) {
    // A kind found in both lists stands twice in the pool and is drawn twice as often: with 10
    // kinds and 2 of them as favourites there are 12 entries, and each favourite has 2 chances in
    // 12.
    all_.insert(all_.end(), favourites.begin(), favourites.end());
    // Called from the body because it needs generator_, which is declared last and so is
    // initialised after the lists.
    Shuffle();
}

BatchTransitionCmd::~BatchTransitionCmd() {
    if (!undone_) {
        // Dropped while applied, the command alone holds the transitions it replaced or removed.
        for (Junction& record : records_) {
            // A transition that has a parent is on a track and belongs there, so only those
            // without one are deleted.
            if (record.previous != nullptr && record.previous->GetParent() == nullptr) {
                delete record.previous;
            }
        }
        return;
    }
    for (Junction& record : records_) {
        if (record.transition != nullptr && record.transition->GetParent() == nullptr) {
            delete record.transition;
        }
    }
}

void BatchTransitionCmd::Shuffle() {
    // For an empty list size() - 1 would wrap round to the largest size_t and the draw would give
    // indexes outside the list.
    if (shuffled_.empty()) {
        return;
    }
    std::uniform_int_distribution<size_t> draw(0, shuffled_.size() - 1);
    for (size_t i = 0; i < shuffled_.size(); ++i) {
        std::swap(shuffled_[i], shuffled_[draw(generator_)]);
    }
}

// Sources are tried in order: the shuffled favourites one after the other, then random draws from
// all_, then the reference's own kind when both lists are empty. With 2 favourites and 5
// junctions, the first two picks use the favourites and the other three are drawn. The counter
// lives for one Plan call and moves on even if Fit then refuses the transition. The caller owns
// the result; null means there was no resource or the item made from it is not a transition.
TransitionBlock* BatchTransitionCmd::Pick(size_t& counter) {
    Resource* resource = nullptr;
    if (counter < shuffled_.size()) {
        resource = shuffled_[counter++];
    } else if (!all_.empty()) {
        std::uniform_int_distribution<size_t> draw(0, all_.size() - 1);
        resource = all_[draw(generator_)];
    } else if (auto* reference = dynamic_cast<BlockResource*>(reference_)) {
        resource = reference->GetResource();
    }
    if (resource == nullptr) {
        return nullptr;
    }
    GraphicItem* item =
        GraphicItemHelper::Instance().Create("MainVideoTrack" + resource->GetTypeName(), resource);
    auto* transition = dynamic_cast<TransitionBlock*>(item);
    if (transition == nullptr) {
        delete item;
        return nullptr;
    }
    transition->SetUuidFromCString(nullptr);
    transition->InitAttribute();
    return transition;
}

bool BatchTransitionCmd::Fit(TransitionBlock* transition, AbleVideoTrackBlock* before,
                             AbleVideoTrackBlock* after, double requestedMs) const {
    const BlockBase* p = OwnerOf(before);
    const BlockBase* n = OwnerOf(after);
    const auto* reference = dynamic_cast<const TransitionBlock*>(reference_);
    double d = 0.0;
    double anchor = DBL_MAX;
    if (p == nullptr && n == nullptr) {
        return false;
    }
    // With no length asked for, the kind's own length is cut to half of each clip and to the part
    // of each clip that the transition at its far end leaves free. A 1000 ms kind after a clip of
    // 1600 ms becomes 800; if the transition at that clip's start ends 600 ms before the clip
    // does, it becomes 600.
    if (requestedMs == 0.0) {
        d = transition->GetDuration();
        if (p != nullptr) {
            const TransitionBlock* in = before->GetInTransition();
            const double room = in != nullptr ? p->GetEnd() - in->GetEnd() : p->GetDuration();
            d = std::min({d, p->GetDuration() / 2.0, room});
        }
        if (n != nullptr) {
            const TransitionBlock* out = after->GetOutTransition();
            const double room = out != nullptr ? out->GetStart() - n->GetStart() : n->GetDuration();
            d = std::min({d, n->GetDuration() / 2.0, room});
        }
        anchor = n != nullptr ? n->GetStart() : p->GetEnd();
    } else if (p != nullptr && n != nullptr) {
        d = std::min({requestedMs, p->GetDuration(), n->GetDuration()});
        // Half of the transition lies on each clip, so d / 2 is compared with the free part. If
        // the reference ends 200 ms before the clip does, a request of 1000 gives 500 > 200 and d
        // becomes 400.
        if (reference != nullptr && before->GetInTransition() == reference &&
            d / 2.0 > p->GetEnd() - reference->GetEnd()) {
            d = 2.0 * (p->GetEnd() - reference->GetEnd());
        }
        if (reference != nullptr && after->GetOutTransition() == reference &&
            d / 2.0 > reference->GetStart() - n->GetStart()) {
            d = 2.0 * (reference->GetStart() - n->GetStart());
        }
        anchor = p->GetEnd();
    } else if (p != nullptr) {
        // After the last clip the whole transition lies on that one clip, so d is compared with
        // the free part without halving.
        d = std::min(requestedMs, p->GetDuration() / 2.0);
        if (reference != nullptr && before->GetInTransition() == reference &&
            d > p->GetEnd() - reference->GetEnd()) {
            d = p->GetEnd() - reference->GetEnd();
        }
        anchor = p->GetEnd();
    } else {
        d = std::min(requestedMs, n->GetDuration() / 2.0);
        if (reference != nullptr && after->GetOutTransition() == reference &&
            d > reference->GetStart() - n->GetStart()) {
            d = reference->GetStart() - n->GetStart();
        }
        anchor = n->GetStart();
    }
    if (anchor == DBL_MAX) {
        return false;
    }
    // Between two clips the transition is centred on the cut: anchor 5000 and d 1000 give a start
    // of 4500. With no clip after it, it ends where the last clip ends and starts at 4000.
    transition->SetStart(n != nullptr ? anchor - d / 2.0 : anchor - d);
    // Tested after all the cuts, so a free part that came out as zero or negative is refused here
    // too.
    if (d < kMinTransitionMs) {
        return false;
    }
    transition->SyncAttributeDuration(d);
    return true;
}

void BatchTransitionCmd::PlaceOn(AbleVideoTrackBlock* before, AbleVideoTrackBlock* after, double requestedMs,
                                 TransitionBlock* previous, size_t& counter) {
    TransitionBlock* transition = Pick(counter);
    if (transition == nullptr) {
        return;
    }
    if (!Fit(transition, before, after, requestedMs)) {
        // Nothing has recorded the transition yet, so this is the last pointer to it.
        delete transition;
        return;
    }
    records_.push_back({before, after, transition, previous});
}

bool BatchTransitionCmd::Plan() {
    auto* main = timeline_ != nullptr ? dynamic_cast<VideoTrack*>(timeline_->GetChild(0)) : nullptr;
    if (main == nullptr || main->GetChildCount() == 0) {
        return false;
    }
    const int n = main->GetChildCount();
    // An index outside the run gives null, which lets the loops below ask for i - 1 and i + 1
    // without checks of their own; the null then marks an open end for Fit.
    const auto block = [main, n](int i) {
        return i >= 0 && i < n ? dynamic_cast<AbleVideoTrackBlock*>(main->GetChild(i)) : nullptr;
    };
    const auto selected = [](const AbleVideoTrackBlock* b) {
        return b != nullptr && b->GetOwner()->HasStatusFlag(GIS_SELECTED);
    };
    if (mode_ == kModeRemove) {
        return PlanRemoval(main);
    }
    size_t counter = 0;
    if (mode_ == 0) {
        if (all_.empty()) {
            return false;
        }
        // Step i looks at the junction in front of clip i. With three clips and only clip 1
        // selected, steps 1 and 2 qualify, so both sides of clip 1 get a transition if they are
        // open.
        for (int i = 0; i < n; ++i) {
            AbleVideoTrackBlock* p = block(i - 1);
            AbleVideoTrackBlock* q = block(i);
            const bool open = (p != nullptr && p->GetOutTransition() == nullptr) ||
                              (q != nullptr && q->GetInTransition() == nullptr);
            if ((selected(p) || selected(q)) && open) {
                PlaceOn(p, q, transitionMs_, nullptr, counter);
            }
        }
        // The loop stops at the junction in front of the last clip, so the one behind it is
        // handled here.
        AbleVideoTrackBlock* last = block(n - 1);
        if (selected(last) && last->GetOutTransition() == nullptr) {
            PlaceOn(last, nullptr, transitionMs_, nullptr, counter);
        }
        // True even if no junction qualified; Execute turns an empty plan into a failure.
        return true;
    }
    auto* reference = dynamic_cast<TransitionBlock*>(reference_);
    if (reference == nullptr) {
        return false;
    }
    // Settles the length once for all junctions, so that each new transition asks for the same one
    // before it is fitted.
    const double requestedMs = transitionMs_ > 0.0 ? transitionMs_ : reference->GetDuration();
    const auto indexOf = [&](const AbleVideoTrackBlock* b) {
        // The track lists the owners as its children, so the lookup goes through GetOwner; -1
        // means the reference has no clip on that side.
        return b != nullptr ? main->IndexOfChild(b->GetOwner()) : -1;
    };
    if (mode_ == 1) {
        // The junction in front of the first clip is taken separately, because the loop only
        // visits the junction behind each clip.
        AbleVideoTrackBlock* first = block(0);
        if (first != nullptr && first->GetInTransition() != reference) {
            PlaceOn(nullptr, first, requestedMs, first->GetInTransition(), counter);
        }
        for (int i = 0; i < n; ++i) {
            AbleVideoTrackBlock* b = block(i);
            if (b != nullptr && b->GetOutTransition() != reference) {
                PlaceOn(b, block(i + 1), requestedMs, b->GetOutTransition(), counter);
            }
        }
    } else if (mode_ == 2) {
        // The reference sits behind clip k, and the loop takes the junctions in front of clips 0
        // to k, which leaves the reference's own out. With k = 2 these are the start of the run,
        // 0|1 and 1|2.
        const int k = indexOf(reference->GetFromBlock());
        if (k < 0) {
            return false;
        }
        for (int i = 0; i <= k; ++i) {
            if (AbleVideoTrackBlock* b = block(i)) {
                PlaceOn(block(i - 1), b, requestedMs, b->GetInTransition(), counter);
            }
        }
    } else if (mode_ == 3) {
        // Here k is the clip behind the reference, and the loop takes the junctions behind clips k
        // to n - 1. With k = 3 and 5 clips these are 3|4 and the end of the run.
        const int k = indexOf(reference->GetToBlock());
        if (k < 0) {
            return false;
        }
        for (int i = k; i < n; ++i) {
            if (AbleVideoTrackBlock* b = block(i)) {
                PlaceOn(b, block(i + 1), requestedMs, b->GetOutTransition(), counter);
            }
        }
    } else {
        return false;
    }
    return true;
}

bool BatchTransitionCmd::PlanRemoval(VideoTrack* main) {
    const std::vector<TransitionBlock*> transitions = main->GetTransitions();
    for (size_t i = 0; i < transitions.size(); ++i) {
        TransitionBlock* transition = transitions[i];
        if (transition == nullptr || transition == reference_) {
            continue;
        }
        // The saved place counts the full list, with the kept transition included, because undo
        // rebuilds that same list.
        records_.push_back({transition->GetFromBlock(), transition->GetToBlock(), nullptr, transition,
                            static_cast<int>(i)});
    }
    return true;
}

bool BatchTransitionCmd::Execute(bool first) {
    // Only the first run plans. Redo must use the same records, since planning again would draw
    // other kinds and make new objects.
    if (first && !Plan()) {
        return false;
    }
    auto* main = timeline_ != nullptr ? dynamic_cast<VideoTrack*>(timeline_->GetChild(0)) : nullptr;
    if (records_.empty() || main == nullptr) {
        return false;
    }
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_BATCH_INSERT);
    timeline_->SetStatusFlag(GIS_BATCH_REMOVE);
    for (Junction& record : records_) {
        // The new transition takes the replaced one's place in the list.
        int place = -1;
        if (record.previous != nullptr) {
            // The index has to be read before the removal; afterwards the old transition is no
            // longer in the list to be found.
            place = main->IndexOfTransition(record.previous);
            main->RemoveTransition(record.previous);
            record.previous->SetFromBlock(nullptr);
            record.previous->SetToBlock(nullptr);
        }
        if (record.transition == nullptr) {
            // Taken away only: the clips on both sides end and start without one.
            if (record.from != nullptr) {
                record.from->DetachOutTransition();
            }
            if (record.to != nullptr) {
                record.to->DetachInTransition();
            }
            continue;
        }
        record.transition->SetStatusFlag(GIS_MOVING);
        if (record.from != nullptr) {
            record.from->SetOutTransition(record.transition);
        }
        if (record.to != nullptr) {
            record.to->SetInTransition(record.transition);
        }
        main->InsertTransition(place, record.transition);
        record.transition->SetStatusFlag(GIS_SELECTED);
        record.transition->ClearStatusFlag(GIS_MOVING);
    }
    timeline_->ClearStatusFlag(GIS_BATCH_INSERT);
    timeline_->ClearStatusFlag(GIS_BATCH_REMOVE);
    undone_ = false;
    return true;
}

bool BatchTransitionCmd::Unexecute() {
    auto* main = timeline_ != nullptr ? dynamic_cast<VideoTrack*>(timeline_->GetChild(0)) : nullptr;
    if (main == nullptr) {
        return false;
    }
    timeline_->UnselectAll();
    timeline_->SetStatusFlag(GIS_BATCH_REMOVE);
    for (Junction& record : records_) {
        if (record.transition == nullptr) {
            // A removed transition goes back to its place in the list and between its clips; the
            // records run in list order, so each earlier place is already filled again.
            if (record.previous != nullptr) {
                // Undo of mode 4 for a list A, R, B with R kept: A has place 0 and B place 2. The
                // list holds only R, so inserting A at 0 gives A, R and inserting B at 2 gives A,
                // R, B. In reverse order, place 2 would lie past the end.
                if (record.from != nullptr) {
                    record.from->SetOutTransition(record.previous);
                }
                if (record.to != nullptr) {
                    record.to->SetInTransition(record.previous);
                }
                record.previous->SetStatusFlag(GIS_MOVING);
                main->InsertTransition(record.place, record.previous);
                record.previous->ClearStatusFlag(GIS_MOVING);
            }
            continue;
        }
        record.transition->SetStatusFlag(GIS_MOVING);
        // Looked up now and not taken from record.place, which is filled in only for mode 4; the
        // old transition goes back to where the new one stands.
        const int place = main->IndexOfTransition(record.transition);
        main->RemoveTransition(record.transition);
        record.transition->ClearStatusFlag(GIS_MOVING);
        record.transition->SetFromBlock(nullptr);
        record.transition->SetToBlock(nullptr);
        // A clip gets its old transition back or, if the junction was empty before, loses the
        // link, so that it does not go on pointing at a transition that is off the track.
        if (record.from != nullptr) {
            if (record.previous != nullptr) {
                record.from->SetOutTransition(record.previous);
            } else {
                record.from->DetachOutTransition();
            }
        }
        if (record.to != nullptr) {
            if (record.previous != nullptr) {
                record.to->SetInTransition(record.previous);
            } else {
                record.to->DetachInTransition();
            }
        }
        if (record.previous != nullptr) {
            record.previous->SetStatusFlag(GIS_MOVING);
            record.previous->SetStatusFlag(GIS_SELECTED);
            main->InsertTransition(place, record.previous);
            record.previous->ClearStatusFlag(GIS_MOVING);
        }
    }
    timeline_->ClearStatusFlag(GIS_BATCH_REMOVE);
    // From now on the new transitions are the ones the destructor deletes, until a redo sets this
    // back to false.
    undone_ = true;
    return true;
}
