/*
 * Checks that a newly built FakeResource already reports itself as unreferenced.
 */
#include <gtest/gtest.h>

#include "support/ModelDoubles.h"

TEST(Resource, Placeholder) {
    FakeResource resource(nullptr, 1.0);
    EXPECT_TRUE(resource.IsUnreferenced());
}
