#pragma once
// Times as the texts shown across the interface. Negative inputs get a leading "-"; hours are not
// limited to 23. Every function returns a new string and never fails.

#include <cstdint>
#include <string>

std::string MsToTimeString(std::int64_t ms);          // "-HH:MM:SS.mmm"
std::string MsToTimeStringCs(std::int64_t ms);        // "HH:MM:SS.cc", hundredths truncated
std::string SecondsToMinuteString(std::int64_t sec);  // "MM:SS", minutes unbounded
// "HH:MM:SS.ff" grouping frames by the rounded rate ("fff" from 100 frames per second up).
std::string FramesToTimecode(std::int64_t frames, double rateHz);
std::string MsToTimecode(std::int64_t ms, double rateHz);
// Splits a time into timecode fields; false (outputs untouched) for a negative time or a rate below 0.5.
bool MsToTimecodeParts(std::int64_t ms, std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds,
                       std::int64_t* frame, double rateHz);
