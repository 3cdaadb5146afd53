#pragma once
// The export as its caller sees it: one encoder per export run of a timeline (or its audio alone)
// into one output file. The caller registers its callbacks, hands over the timeline, may change the
// settings through the profile, then starts; `stop` cancels. The callbacks run on the export's
// worker threads, never on the caller's; the finish callback's texts live only for the call.
//
// Order of use: CreateEncoder, the three callbacks, setTimeline, optionally getProfile, start;
// later stop and finally DeleteEncoder.

#include <array>
#include <string>
#include <utility>

class GraphicItem;
class IEncoderProfile;

class IEncoder {
public:
    using StartFn = void (*)(void* user);
    using ProgressFn = void (*)(void* user, double progress, double fps, double averageFps);
    using FinishFn = void (*)(void* user, bool videoOk, const std::string& videoMessage, bool audioOk,
                              const std::string& audioMessage);
    // The hardware encoders the machine offers, in the profile's order.
    using HardwareFlags = std::array<bool, 8>;

    virtual ~IEncoder() = default;
    virtual void setStartCallback(StartFn fn, void* user) = 0;
    virtual void setProgressCallback(ProgressFn fn, void* user) = 0;
    virtual void setFinishCallback(FinishFn fn, void* user) = 0;
    // Converts the timeline for the next start. frameRate: (numerator, denominator).
    virtual void setTimeline(GraphicItem* timeline, int width, int height, const std::pair<int, int>* frameRate,
                             int hwDecodeDevice, float red, float green, float blue, float alpha,
                             const HardwareFlags& hardware, bool audioOnly) = 0;
    virtual IEncoderProfile* getProfile() = 0;
    // start in seconds; length in milliseconds, negative for the whole timeline. Always true.
    virtual bool start(double startSec, double lengthMs) = 0;
    virtual void stop() = 0;
    // While held, a run that has encoded everything waits before its file takes the target's name
    // (and before it reports its end); a stop meanwhile ends it as a cancel, leaving no file. Used
    // while the user is asked whether to stop.
    virtual void holdFinish(bool /*hold*/) {}
};

IEncoder* CreateEncoder();
// Null is ignored.
void DeleteEncoder(IEncoder* encoder);
