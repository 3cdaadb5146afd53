#pragma once
// Which RtAudio interface the audio output opens, and letting a stream go.
//
// Left to itself RtAudio tries JACK first, and opening a JACK client on a machine where no JACK
// server runs can block for good inside the JACK library. So the output names its interface: the
// one the user asks for with FW_AUDIO_OUTPUT ("pulse", "alsa" or "jack"), else PulseAudio when a
// PulseAudio (or PipeWire) server answers on its socket, else JACK when a JACK server is running,
// else ALSA. Only interfaces this RtAudio was built with are chosen.

#include <memory>
#include <string>
#include <vector>

#include <rtaudio/RtAudio.h>

struct AudioApiEnvironment {
    std::string requested;                  // FW_AUDIO_OUTPUT, lower case; "" when unset
    bool pulseServerRunning = false;        // a server socket exists for this user
    bool jackServerRunning = false;         // a JACK server left its files for this user
    std::vector<RtAudio::Api> compiled;     // RtAudio::getCompiledApi
};

// The interface to open, or RtAudio::UNSPECIFIED when none is compiled in (the caller then has no
// device and uses its silent sink).
RtAudio::Api ChooseOutputApi(const AudioApiEnvironment& environment);

// Reads the environment of this process: variables, the user's runtime folder and /dev/shm.
AudioApiEnvironment CurrentAudioApiEnvironment();

// ChooseOutputApi(CurrentAudioApiEnvironment()).
RtAudio::Api PreferredOutputApi();

// An RtAudio on PreferredOutputApi(); null when no interface is running here or RtAudio refuses it
// (the refusal is logged under `what`).
std::unique_ptr<RtAudio> MakePreferredRtAudio(const char* what);

// Stops a running stream and closes an open one, as the output and the capture input do when they
// let their device go; an RtAudio error is logged under `what` and goes no further.
void StopAndCloseStream(RtAudio& audio, const char* what);
