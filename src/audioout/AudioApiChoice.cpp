#include "audioout/AudioApiChoice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "base/CLog.h"

namespace {

bool Compiled(const AudioApiEnvironment& environment, RtAudio::Api api) {
    return std::find(environment.compiled.begin(), environment.compiled.end(), api) != environment.compiled.end();
}

bool IsSocket(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

std::string Lowered(const char* value) {
    std::string text = value != nullptr ? value : "";
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool PulseServerRunning() {
    // An explicit server address is the user's word that one is there.
    if (const char* server = std::getenv("PULSE_SERVER"); server != nullptr && *server != '\0') {
        return true;
    }
    std::string runtime;
    if (const char* folder = std::getenv("XDG_RUNTIME_DIR"); folder != nullptr && *folder != '\0') {
        runtime = folder;
    } else {
        runtime = "/run/user/" + std::to_string(::getuid());
    }
    return IsSocket(runtime + "/pulse/native");
}

bool JackServerRunning() {
    if (const char* server = std::getenv("JACK_DEFAULT_SERVER"); server != nullptr && *server != '\0') {
        return true;
    }
    // A running server keeps its sockets and semaphores in /dev/shm: "jack-<uid>/..." (JACK 1) or
    // "jack_<server>_<uid>_<n>" (JACK 2).
    const std::string uid = std::to_string(::getuid());
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string name = entry.path().filename().string();
        if (name == "jack-" + uid) {
            return true;
        }
        if (name.rfind("jack_", 0) == 0 && name.find("_" + uid + "_") != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

RtAudio::Api ChooseOutputApi(const AudioApiEnvironment& environment) {
    const std::pair<const char*, RtAudio::Api> named[] = {
        {"pulse", RtAudio::LINUX_PULSE}, {"alsa", RtAudio::LINUX_ALSA}, {"jack", RtAudio::UNIX_JACK}};
    for (const auto& [name, api] : named) {
        if (environment.requested == name && Compiled(environment, api)) {
            return api;
        }
    }
    if (environment.pulseServerRunning && Compiled(environment, RtAudio::LINUX_PULSE)) {
        return RtAudio::LINUX_PULSE;
    }
    if (environment.jackServerRunning && Compiled(environment, RtAudio::UNIX_JACK)) {
        return RtAudio::UNIX_JACK;
    }
    if (Compiled(environment, RtAudio::LINUX_ALSA)) {
        return RtAudio::LINUX_ALSA;
    }
    if (Compiled(environment, RtAudio::LINUX_PULSE)) {
        return RtAudio::LINUX_PULSE;
    }
    return RtAudio::UNSPECIFIED;
}

AudioApiEnvironment CurrentAudioApiEnvironment() {
    AudioApiEnvironment environment;
    environment.requested = Lowered(std::getenv("FW_AUDIO_OUTPUT"));
    environment.pulseServerRunning = PulseServerRunning();
    environment.jackServerRunning = JackServerRunning();
    RtAudio::getCompiledApi(environment.compiled);
    return environment;
}

RtAudio::Api PreferredOutputApi() { return ChooseOutputApi(CurrentAudioApiEnvironment()); }

std::unique_ptr<RtAudio> MakePreferredRtAudio(const char* what) {
    const RtAudio::Api api = PreferredOutputApi();
    if (api == RtAudio::UNSPECIFIED) {
        return nullptr;
    }
    try {
        return std::make_unique<RtAudio>(api);
    } catch (const RtAudioError& error) {
        FW_LOG(LOG_WARN, "%s: %s", what, error.what());
        return nullptr;
    }
}

void StopAndCloseStream(RtAudio& audio, const char* what) {
    try {
        if (audio.isStreamRunning()) {
            audio.stopStream();
        }
        if (audio.isStreamOpen()) {
            audio.closeStream();
        }
    } catch (const RtAudioError& error) {
        FW_LOG(LOG_WARN, "%s: %s", what, error.what());
    }
}
