// The hardware encoder is offered only where a render node really opens as a VA-API device.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "encoder/HardwareEncoderProbe.h"
#include "support/ScratchDir.h"

TEST(HardwareEncoderProbe, NoRenderNodeOrOneThatIsNoDeviceMeansNoHardwareEncoder) {
    ScratchDir dir;
    EXPECT_FALSE(PlatformHardwareEncoderPresent(dir.path()));  // an empty folder
    std::ofstream(dir.path() + "/renderD128") << "not a device";
    EXPECT_FALSE(PlatformHardwareEncoderPresent(dir.path()));  // a plain file by a render node's name
    EXPECT_FALSE(PlatformHardwareEncoderPresent(dir.path() + "/missing"));
}
