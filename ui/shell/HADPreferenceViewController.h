#pragma once
// The hardware-acceleration part of the "GPU Setting" preferences pane: the computer's processor,
// graphics and system, a table of the six hardware-encoder test configurations (H.264 and H.265 at
// 1080P, UHD and 4K) with their results, and a summary per codec of the largest size the graphics
// hardware (GPU) and the software encoders (CPU) handle. The table and the summary slide in place of
// each other: the summary shows while a result is cached or a test has finished, the table while a
// test runs.
//
// The test series runs on a thread the pane owns, through HardwareAccelManager; the table shows copies
// of the results the thread posts to the GUI thread (it never reads a configuration the thread
// writes). Hiding the pane's window or deleting the pane mid-test ends the running test, joins the
// thread and caches nothing of the cut series.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class AccelConfig;
class HADTableView;
class HADTextDrawView;
class HardwareAccelManager;
class QLabel;
class QPushButton;
class RoundCornerView;

// The values of one test configuration as the pane shows them.
struct HADConfigRow {
    QString codec;
    QString profile;
    QString dims;
    int64_t available = -1;  // 1 yes, 0 no, -1 not tested
    int64_t allowEncode = -1;
    int64_t allowDecode = -1;
    static HADConfigRow Of(const AccelConfig& config);
    bool allows() const { return allowEncode == 1 || allowDecode == 1; }
};

// What one summary group shows.
struct HADGroupResult {
    QString maxResolution;  // "N/A" when neither allowed nor available
    bool available = false;
    bool allowed = false;
};

class HADPreferenceViewController : public QWidget {
    Q_OBJECT
public:
    struct Options {
        HardwareAccelManager* manager = nullptr;  // null: the process's manager (not owned)
        std::string systemRoot = "/";             // where the system description is read
        int slideMs = 700;                        // the slide between table and summary; 0: none
    };
    // The summary groups, in the order of their views.
    enum Group { kH264 = 0, kH264CPU = 1, kH265 = 2, kH265CPU = 3 };
    struct GroupViews {
        QLabel* maxResTitleLabel = nullptr;
        QLabel* maxResLabel = nullptr;
        QLabel* availableTitleLabel = nullptr;
        QLabel* availableView = nullptr;  // shows "AEHADSupport" or "AEHADNonSupport"
        QLabel* stateTitleLabel = nullptr;
        QLabel* stateView = nullptr;
    };

    // The width of a group's title column: its widest title while `room` allows, else `room` (the
    // titles wrap), never narrower than the longest word of a title.
    static int TitleColumnWidth(int widestTitle, int longestWord, int room) {
        return std::max(longestWord, std::min(widestTitle, room));
    }

    explicit HADPreferenceViewController(QWidget* parent = nullptr);
    HADPreferenceViewController(Options options, QWidget* parent);
    ~HADPreferenceViewController() override;

    // A group from the manager's configuration of it (if any) and the test results merged in: the
    // last size that passed wins, availability is or-ed.
    static HADGroupResult SummarizeGroup(const std::optional<HADConfigRow>& groupConfig,
                                         const std::vector<HADConfigRow>& merged);
    // 30 for the header row, 41 for the others.
    static double rowHeight(bool header) { return header ? 30 : 41; }

    // Starts a test series: fresh configurations, the table slides in, the button is disabled.
    void buttonClicked();
    // Ends a running series (the running ffmpeg is terminated) and joins its thread; nothing of it is
    // cached. Does nothing when no series runs.
    void stopRunningTest();
    bool isTestRunning() const { return worker_.joinable(); }
    // Whether the summary (not the table) is what the pane shows.
    bool showsSummary() const;

    // Prepares the pane for showing and testing (the cached summary first, fresh configurations).
    void initialTestResource();
    // Reloads the test table from the rows.
    void refreshInterface();
    // Fills the summary from the manager's results and the test rows, and enables the button.
    void updateNextStepViewInfomations();
    // The cell widget of a table row (0: the header) and column identifier; null for none.
    QWidget* viewForCell(int row, const QString& identifier);

    const std::vector<HADConfigRow>& formDatas() const { return formDatas_; }
    bool runningTest() const { return runningTest_; }
    QLabel* titleLabel() const { return titleLabel_; }
    RoundCornerView* hardwareInfoContainerView() const { return hardwareInfoContainerView_; }
    QLabel* cpuInfoLabel() const { return cpuInfoLabel_; }
    QLabel* gpuInfoLabel() const { return gpuInfoLabel_; }
    QLabel* osVersionLabel() const { return osVersionLabel_; }
    QWidget* containerView() const { return containerView_; }
    QWidget* formScrollView() const { return formScrollView_; }
    HADTableView* formView() const { return formView_; }
    QPushButton* actionButton() const { return actionButton_; }
    RoundCornerView* nextStepView() const { return nextStepView_; }
    RoundCornerView* h264Container() const { return h264Container_; }
    RoundCornerView* h265Container() const { return h265Container_; }
    const GroupViews& group(Group which) const { return groups_[which]; }

protected:
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void buildSummary();
    void viewDidLoad();
    void updateTitleContent();
    void updateLayout();
    // Fits each group's title column to its box beside the widest value (see TitleColumnWidth).
    void fitTitleColumns();
    void updateHardwareInfo();
    void showSummaryAtOnce();
    // Slides `incoming` from `fromX` to 0 and `outgoing` to `outgoingToX`; `outgoing` hides at the end.
    void slide(QWidget* incoming, int fromX, QWidget* outgoing, int outgoingToX);
    void onConfigTested(size_t index, const HADConfigRow& row);
    void onSeriesEnded(bool completed);
    // Cancels the running series and joins its thread (no change to the views).
    void endWorker();
    HADTextDrawView* labelFieldWithFrame(const QRect& frame);
    QLabel* imageViewWithFrame(const QRect& frame, const QString& imageName);

    Options options_;
    HardwareAccelManager* manager_;
    bool runningTest_ = false;
    std::vector<HADConfigRow> formDatas_;
    std::jthread worker_;
    std::atomic<bool> workerEnded_{true};

    QLabel* titleLabel_ = nullptr;
    RoundCornerView* hardwareInfoContainerView_ = nullptr;
    QLabel* cpuInfoLabel_ = nullptr;
    QLabel* gpuInfoLabel_ = nullptr;
    QLabel* osVersionLabel_ = nullptr;
    QWidget* containerView_ = nullptr;
    QWidget* formScrollView_ = nullptr;
    HADTableView* formView_ = nullptr;
    QPushButton* actionButton_ = nullptr;
    RoundCornerView* nextStepView_ = nullptr;
    RoundCornerView* h264Container_ = nullptr;
    RoundCornerView* h265Container_ = nullptr;
    QLabel* h264IconView_ = nullptr;
    QLabel* h265IconView_ = nullptr;
    std::array<GroupViews, 4> groups_{};
};
