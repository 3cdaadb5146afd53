#pragma once
// Common face of the export feeds, which turn the decoded timeline into raw frames for the output
// media file.

class OutputMediaFile;
class SourceMap;

class AVEncoder {
public:
    virtual ~AVEncoder() = default;
    virtual void setOutput(OutputMediaFile* output) = 0;
    // Prepares a run over [start, end] of the map (end: where its content ends), filled with empty
    // frames or silence up to `runEnd` (timeline seconds, at least `end`); returns the length the
    // feed reports progress on.
    virtual double prepare(SourceMap* map, double start, double end, double runEnd) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void wait() = 0;
};
