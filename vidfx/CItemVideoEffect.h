#pragma once
// An effect item: one use of an effect on the timeline, with its own duration in seconds. It trims,
// copies and clones itself like any clip attribute and draws through its filter.

#include "effectapi/IItemVideoEffect.h"

class CVideoEffectFilter;

class CItemVideoEffect : public IItemVideoEffect {
public:
    // Takes the filter's default duration (5.0 s without a filter).
    explicit CItemVideoEffect(CVideoEffectFilter* filter);
    ~CItemVideoEffect() override;
    CItemVideoEffect(const CItemVideoEffect&) = delete;
    CItemVideoEffect& operator=(const CItemVideoEffect&) = delete;

    bool Init() override { return true; }
    double GetDuration() override { return durationSec_; }
    bool Cut(double startCutSec, double endCutSec) override;
    void StartCutLimit(double& minimumSec, double& maximumSec) override;
    void EndCutLimit(double& minimumSec, double& maximumSec) override;
    bool SetPlayDuration(double seconds) override;
    // Another effect item: takes its duration and values; listeners hear of a changed duration only.
    void CopyFrom(const ObjectAttribute* other) override;
    void* GetUI() override;
    bool CanAdjustSpeed() override { return false; }
    bool CanDrag() override { return false; }

    void registerTimelineRefreshEvent(void* user, RefreshFunc func) override;
    std::string getEffectId() override;
    int32_t getType() override;
    std::string getEffectName() override;
    std::string getEffectDescribe() override;
    int getAttachedFrameCount() override;
    void setDuration(double seconds) override;
    std::vector<IVEProperty*> getUniversalProperties() const override { return {}; }
    void RefreshTiemLine() override;
    std::string getMixDescription() override;

    CVideoEffectFilter* filter() const { return filter_; }

protected:
    CVideoEffectFilter* filter_ = nullptr;
    double durationSec_ = 5.0;

private:
    RefreshFunc refreshFunc_ = nullptr;
    void* refreshUser_ = nullptr;
};
