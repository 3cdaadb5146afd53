#include "shell/ExportWindowOpeners.h"

#include "library/ExportWndController.h"
#include "shell/WebService.h"

namespace {

class ExportWindowAdapter : public ExportWindow {
public:
    ExportWindowAdapter(TimelineWrapper* timeline, QWidget* parent) : window_(timeline, parent) {
        window_.setHardwareGuideLink(HardwareAccelerationGuideLink());
    }
    void setupWithExportSize(QSize size) override { window_.setupWithExportSize(QSizeF(size)); }
    void setPlayerFPS(VideoFPS fps) override { window_.setPlayerFPS(fps); }
    void setUserConfig(const QByteArray& config) override { window_.setUserConfig(config); }
    bool isExportable() const override { return window_.isExportable(); }
    void setExpType(int kind) override { window_.setExpType(kind); }
    void setExportWillStart(std::function<void()> block) override { window_.setExportWillStartBlock(std::move(block)); }
    void showWindow() override { window_.showWindow(); }
    QByteArray getUserConfig() const override { return window_.getUserConfig(); }

private:
    NewExportWndController window_;
};

}  // namespace

std::unique_ptr<ExportWindow> MakeExportWindow(TimelineWrapper* timeline, QWidget* parent) {
    if (timeline == nullptr) {
        return nullptr;
    }
    return std::make_unique<ExportWindowAdapter>(timeline, parent);
}

void RunAudioExportWindow(TimelineWrapper* timeline, ExportAudioWndController::TrackSource tracks, QWidget* parent) {
    if (timeline == nullptr) {
        return;
    }
    ExportAudioWndController window(timeline, std::move(tracks), parent);
    window.showWindow();
}
