/*
 * Registers the private font environment during static initialisation, before any test runs;
 * googletest owns it.
 */
#include "text/FontTestEnvironment.h"

namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new fwtest::PrivateFontEnvironment);

}  // namespace
