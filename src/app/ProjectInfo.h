#pragma once
// The record of the open project: its name N, its folder F (N + ".mfw") and the absolute path of
// its project file (F/N + ".fwd"). The project file code adds the JSON forms.

#include <string>

struct ProjectInfo {
    std::string name;
    std::string folder;
    std::string projectFile;
};
