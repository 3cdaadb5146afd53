#pragma once
// Modal questions of the engine to the user. The user interface answers them with its message
// boxes; tests script the answers.

#include <string>
#include <vector>

class AlertService {
public:
    virtual ~AlertService() = default;
    // Shows `text` (already localised) with the buttons in order and waits; answers 1000 plus the
    // index of the button pressed (the first button is the default).
    virtual int RunModal(const std::string& text, const std::vector<std::string>& buttons) = 0;
};
