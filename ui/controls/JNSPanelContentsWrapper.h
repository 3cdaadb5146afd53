#pragma once
// The content of a modal panel: the panel's own contents above, OK and Cancel at the bottom right
// (OK rightmost and the default button, Cancel directly to its left, both as wide as the wider, at
// least 78 pt and at most half the width less 9 pt on each side).

#include <QMarginsF>
#include <QPushButton>
#include <QRectF>
#include <QWidget>

// What the wrapper's buttons call.
class PanelButtonsDelegate {
public:
    virtual ~PanelButtonsDelegate() = default;
    virtual void onOkClicked() = 0;
    virtual void onCancelClicked() = 0;
};

struct PanelContentsLayout {
    QRectF ok;
    QRectF cancel;
    QRectF contents;
    // The wrapper's places for its size, the buttons' fitting sizes and the contents' margins
    // (widget coordinates, y down).
    static PanelContentsLayout Compute(const QSizeF& wrapper, const QSizeF& okFit, const QSizeF& cancelFit,
                                       const QMarginsF& margins);
};

class JNSPanelContentsWrapper : public QWidget {
    Q_OBJECT
public:
    // `delegate` is not owned and must outlive the wrapper.
    explicit JNSPanelContentsWrapper(PanelButtonsDelegate* delegate, QWidget* parent = nullptr);

    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    // The wrapped contents: the first child that is neither button, unless set.
    QWidget* panelContents() const;
    void setPanelContents(QWidget* contents);
    QMarginsF panelContentsMargins() const { return margins_; }
    void setPanelContentsMargins(const QMarginsF& margins);

    // Places the buttons and the contents for the current size.
    void layoutContents();

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* createButtonWithTitle(const QString& title);

    QPushButton* okButton_;
    QPushButton* cancelButton_;
    mutable QWidget* contents_ = nullptr;
    QMarginsF margins_;
};
