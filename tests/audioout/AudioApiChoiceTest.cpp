// Which sound interface the output opens: never JACK without a JACK server.
#include <gtest/gtest.h>

#include "audioout/AudioApiChoice.h"

namespace {

// A recognised request wins over what is running: "pulse" is honoured without a server. Other
// names, "null" included, fall back to the normal choice. That prefers a running sound server,
// then a running JACK server, then ALSA; with ALSA not built in, the sound server interface is
// taken even when idle. JACK without its server is never a fallback, so a build with nothing else
// gives UNSPECIFIED.
TEST(AudioApiChoiceTest, PicksARunningServerAndNeverAnIdleJack) {
    const std::vector<RtAudio::Api> all{RtAudio::UNIX_JACK, RtAudio::LINUX_ALSA, RtAudio::LINUX_PULSE};
    const std::vector<RtAudio::Api> jackOnly{RtAudio::UNIX_JACK};
    struct Case {
        const char* what;
        AudioApiEnvironment environment;
        RtAudio::Api expected;
    };
    // The environment fields are the requested name, sound server running, JACK server running and
    // the compiled interfaces.
    const Case cases[] = {
        {"nothing running", {"", false, false, all}, RtAudio::LINUX_ALSA},
        {"a sound server", {"", true, false, all}, RtAudio::LINUX_PULSE},
        {"a JACK server only", {"", false, true, all}, RtAudio::UNIX_JACK},
        {"both servers", {"", true, true, all}, RtAudio::LINUX_PULSE},
        {"asked for JACK", {"jack", true, false, all}, RtAudio::UNIX_JACK},
        {"asked for ALSA", {"alsa", true, true, all}, RtAudio::LINUX_ALSA},
        {"asked for the sound server without one", {"pulse", false, false, all}, RtAudio::LINUX_PULSE},
        {"asked for something unknown", {"coreaudio", false, false, all}, RtAudio::LINUX_ALSA},
        {"the silent sink asked for", {"null", false, false, all}, RtAudio::LINUX_ALSA},
        {"only JACK built in, no server", {"", false, false, jackOnly}, RtAudio::UNSPECIFIED},
        {"only JACK built in, a server", {"", false, true, jackOnly}, RtAudio::UNIX_JACK},
        {"nothing built in", {"", true, true, {}}, RtAudio::UNSPECIFIED},
        {"ALSA missing, a sound server missing too", {"", false, false, {RtAudio::UNIX_JACK, RtAudio::LINUX_PULSE}},
         RtAudio::LINUX_PULSE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseOutputApi(c.environment), c.expected) << c.what;
    }
}

TEST(AudioApiChoiceTest, ThisMachinesChoiceIsNotAnIdleJack) {
    const AudioApiEnvironment environment = CurrentAudioApiEnvironment();
    // The result depends on the machine, so it is checked only where JACK is neither running nor
    // asked for.
    if (!environment.jackServerRunning && environment.requested != "jack") {
        EXPECT_NE(ChooseOutputApi(environment), RtAudio::UNIX_JACK);
    }
    EXPECT_FALSE(environment.compiled.empty());
}

}  // namespace
