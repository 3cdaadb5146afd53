#pragma once
// The LUT import window: a sheet over the colour editor while the LUT catalogue imports the chosen
// files on its import thread. Every file done adds a row ("Success" or "Failed" with the LUT's
// name) and moves the progress bar and its per-cent label; the end enables Done, which closes the
// sheet. The reports may come from any thread: they are copied and queued onto the GUI thread in the
// order they arrive.

#include <QDialog>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

class VCColorLutLoadController : public QDialog {
    Q_OBJECT
public:
    struct ResultRow {
        bool success = false;
        QString name;
    };

    // `attachWindow` is the window the sheet hangs from (22 points under its title).
    explicit VCColorLutLoadController(QWidget* attachWindow);
    ~VCColorLutLoadController() override;

    // What a reporting thread holds: it reaches the window while the window lives and nothing after.
    class Reporter {
    public:
        // One file done (progress 0 to 1, the LUT's name, whether it was imported); any thread.
        void loading(double progress, const QString& name, bool success);
        // The import has finished; any thread.
        void loadDone(const QStringList& imported, const QStringList& failed);

    private:
        friend class VCColorLutLoadController;
        std::mutex mutex;
        VCColorLutLoadController* target = nullptr;
    };
    std::shared_ptr<Reporter> reporter() const { return channel_; }

    void loading(double progress, const QString& name, bool success) { channel_->loading(progress, name, success); }
    void loadDone(const QStringList& imported, const QStringList& failed) { channel_->loadDone(imported, failed); }
    // The names imported successfully (set by loadDone).
    QStringList getNewLuts() const;

    // The GUI-thread halves.
    void UpdateUIHelper(double progress, const QString& name, bool success);
    void UpdateDoneUIHelper(const QStringList& imported, const QStringList& failed);
    void onDoneAction();

    // The result table's data: rows, and a column's text ("state" shows the result, any other the name).
    int numberOfRows() const { return static_cast<int>(datasource_.size()); }
    QString objectValue(const QString& column, int row) const;
    const std::vector<ResultRow>& datasource() const { return datasource_; }

    QTableWidget* resultTableView() const { return resultTable_; }
    QProgressBar* progressIndicator() const { return progress_; }
    QLabel* progressLabel() const { return progressLabel_; }
    QPushButton* doneButton() const { return doneButton_; }
    QWidget* attachWindow() const { return attachWindow_; }
    // Places the sheet over its window: centred, 22 points under the title.
    void placeOverWindow();

Q_SIGNALS:
    // A row was appended (on the GUI thread).
    void rowAdded(int row);
    // The end report reached the GUI thread.
    void importFinished();

public:
    // The only way out is Done once the import has ended: Escape and the window's close do nothing
    // before that.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* attachWindow_;
    std::shared_ptr<Reporter> channel_;
    mutable std::mutex successMutex_;
    QStringList successLuts_;
    std::vector<ResultRow> datasource_;
    QTableWidget* resultTable_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QPushButton* doneButton_ = nullptr;
};
