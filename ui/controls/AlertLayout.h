#pragma once
// Where the alert panel's parts go: the panel grows for long button rows and wide accessories, the
// texts take the width left of the icon, and the buttons line up from the right with the first added
// rightmost (a third one moves to the left end when that leaves room). Rectangles are in the panel's
// content, top-left origin.

#include <QRectF>
#include <QSizeF>
#include <functional>
#include <optional>
#include <vector>

struct AlertLayoutInput {
    double contentWidth = 420;
    std::optional<QSizeF> icon;  // with an image
    std::vector<double> buttonWidths;  // the added buttons, already fitted (80 at least)
    double defaultButtonWidth = 80;    // the built-in button, used when none was added
    double buttonHeight = 30;
    bool messageShown = false;
    bool informativeShown = false;
    std::function<double(double width)> messageHeight;
    std::function<double(double width)> informativeHeight;
    std::optional<QSizeF> accessory;
};

struct AlertLayoutResult {
    QSizeF content;
    double textWidth = 0;
    std::vector<QRectF> buttons;  // the added buttons, or the built-in one alone
    std::optional<QRectF> icon;
    std::optional<QRectF> message;
    std::optional<QRectF> informative;
    std::optional<QRectF> accessory;
};

// Width the texts may use: content width - 60, less icon width + 20 with an icon.
double AlertContentWidth(double contentWidth, const std::optional<QSizeF>& icon);
AlertLayoutResult LayoutAlert(const AlertLayoutInput& in);
