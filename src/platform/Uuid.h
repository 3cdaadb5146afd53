#pragma once
// Random (version 4) uuids from the kernel's CSPRNG.

#include <string>

// A new uuid in upper-case text: 36 characters, groups of 8-4-4-4-12 hex digits.
std::string GenerateUUIDString();
