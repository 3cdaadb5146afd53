#pragma once
// The first-run hardware view: shown in the start-up's check window while no encoder test result is
// saved. It shows the processor, graphics card and system, a table of the six encoder tests, runs them
// on a background thread when the user asks, then slides in a panel with the outcome for H.264 and
// H.265 on the GPU and the CPU; its button then reads "Next Step" and calls the finish block.
//
// The controller is not the view: the check window takes the view as its content and may delete it
// first, so every step checks that the view still exists.

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/AccelConfig.h"
#include "shell/ShellWindowRegistry.h"

class HADTableView;
class HardwareAccelManager;
class QLabel;
class QPushButton;
class QThread;
class QWidget;

// The state pictures of the test table and the result panel, drawn here: "AEHADSupport" (a green
// disc with a tick), "AEHADNonSupport" (a red disc with a cross), "VEHADUndefinedIcon" (a grey disc).
QPixmap HADStateImage(const QString& name);

// The vendor and renderer of the GL the program draws with (a context on the process's EGL display);
// false when no context can be made.
bool CurrentGLRenderer(std::string* vendor, std::string* renderer);

// The action button's width for its fitted width: 192 below 190, else fitted + 6.
int FirstRunButtonWidth(int fittedWidth);
// The x of a result group's pictures: 10 right of its widest title, at least the column's floor.
int FirstRunImageColumn(int rightmostLabelEdge, bool gpuGroup);

class HADFirstRunViewController : public QObject, public FirstRunHardwareView {
    Q_OBJECT
public:
    // The result groups, in panel order.
    enum Group { kH264Gpu = 0, kH265Gpu, kH264Cpu, kH265Cpu, kGroupCount };
    struct ResultGroup {
        QLabel* maxResTitleLabel = nullptr;
        QLabel* maxResLabel = nullptr;
        QLabel* encoderTitleLabel = nullptr;
        QLabel* encoderImageView = nullptr;
        QLabel* decoderTitleLabel = nullptr;
        QLabel* decoderImageView = nullptr;
        QLabel* statusTitleLabel = nullptr;
        QLabel* statusImageView = nullptr;
    };

    // `manager` null: the process's manager.
    explicit HADFirstRunViewController(HardwareAccelManager* manager = nullptr);
    ~HADFirstRunViewController() override;

    // ---- FirstRunHardwareView ----
    QWidget* view() override;
    void setFinishBlock(std::function<void()> finish) override { finishBlock_ = std::move(finish); }

    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* cpuLabel() const { return cpuLabel_; }
    QLabel* gpuLabel() const { return gpuLabel_; }
    QLabel* osLabel() const { return osLabel_; }
    QWidget* detailContainer() const { return detailContainer_; }
    QPushButton* actionButton() const { return actionButton_; }
    QWidget* resultView() const { return resultView_; }
    HADTableView* formView() const { return formView_; }
    const ResultGroup& group(Group which) const { return groups_[which]; }
    const std::vector<std::shared_ptr<AccelConfig>>& testSources() const { return testSources_; }
    bool runningTest() const { return runningTest_; }
    // The button's tag: 100 before the test, 200 once the results show.
    int actionTag() const;
    // What an outcome cell of the table shows now: an image name or "spinner"; row 1 is the first test.
    QString outcomeCellState(int row, int column) const;
    // The picture name a result image shows ("AEHADSupport" / "AEHADNonSupport").
    static QString ImageNameOf(const QLabel* imageView);

    static int rowHeight(bool header) { return header ? 44 : 40; }

    void buttonClicked();
    void runTest();
    void refreshInterfaceInMainThread();
    void updateResultView();
    // Lays the result groups out for their (translated) titles.
    void updateTitleDetail();

private:
    void viewDidLoad();
    void initResources();
    void reloadTable();
    QWidget* cellFor(int row, int column);
    void testFunction();

    HardwareAccelManager& manager_;
    QPointer<QWidget> view_;
    QLabel* titleLabel_ = nullptr;
    QLabel* cpuLabel_ = nullptr;
    QLabel* gpuLabel_ = nullptr;
    QLabel* osLabel_ = nullptr;
    QWidget* detailContainer_ = nullptr;
    QPushButton* actionButton_ = nullptr;
    QWidget* resultView_ = nullptr;
    HADTableView* formView_ = nullptr;
    ResultGroup groups_[kGroupCount];
    std::vector<std::shared_ptr<AccelConfig>> testSources_;
    std::function<void()> finishBlock_;
    bool runningTest_ = false;
    QPointer<QThread> worker_;
};
