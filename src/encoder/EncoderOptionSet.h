#pragma once
// A set of encoder private options: (name, value) text pairs in which a name occurs at most once,
// and a free text that travels with the set when it is copied.

#include <string>
#include <utility>
#include <vector>

struct EncoderOptionSet {
    std::string text;
    std::vector<std::pair<std::string, std::string>> options;
};
