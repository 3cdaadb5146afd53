#pragma once
// The program's windows as a person opens them, one after another, and what each one shows. The walk
// runs every modal window the program opens through its own modal runner: it lets the window show
// (the runner's exec), hands the shown window to a visitor, and closes it as a person would. What the
// visitors look for:
// - BareKeys: visible texts that are keys of the language table rather than words (a key whose
//   English differs, or a name such as "AlertQuit_Stay"), item views' rows included;
// - UnexplainedClocks: clocks that do not say whether their last field counts frames or hundredths;
// - ForeignDesktopWords: another desktop's words and key signs, and commands that need the Super key;
// - TextFit: visible labels and buttons whose text is wider than the room the widget gives it
//   (QFontMetrics::horizontalAdvance against the contents rectangle, cut by the window's edge or
//   the parent), grid items whose names are wider than their tiles, items of the pop-up buttons'
//   open lists wider than the list, and sibling widgets whose text rectangles overlap. A text that
//   ends in an ellipsis with the whole text in its tooltip is shortened on purpose.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QKeySequence>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/ElidingComboBox.h"
#include "controls/ModalRunner.h"
#include "controls/PopupListWidth.h"
#include "controls/MouseOverButton.h"
#include "controls/MouseTrackingCollectionView.h"
#include "controls/PathLineEdit.h"

namespace fwtest {

// A click as a person's pointer makes it: sent to the top-level window at the widget's point (its
// centre unless given), so that Qt picks the receiving widget.
inline void ClickThroughWindow(QWidget* widget, QPoint at = QPoint(-1, -1)) {
    QWidget* top = widget->window();
    const QPoint local = at == QPoint(-1, -1) ? widget->rect().center() : at;
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, local));
}

// One text a widget shows.
struct ShownText {
    QWidget* widget = nullptr;
    QString text;
    bool measured = false;  // a one-line label or button: its width is checked
    int need = 0;           // the width the text (with the button's icon or box) takes
    QRect area;             // where the widget gives it room, in widget coordinates
    Qt::Alignment alignment = Qt::AlignCenter;
    QString toolTip;        // where the whole text of a shortened one is told
    bool item = false;      // an item of a view: measured against its own room, not against siblings
};

inline ShownText Shown(QWidget* widget, const QString& text) {
    ShownText shown;
    shown.widget = widget;
    shown.text = text;
    shown.toolTip = widget->toolTip();
    return shown;
}

inline QString PlainText(const QString& text, Qt::TextFormat format) {
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    return text;
}

inline QString WithoutMnemonic(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The widest line of `text` in `metrics`.
inline int WidestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// Whether `widget` lies inside the scrolled content of a scroll area (its room is the user's to
// scroll to, not the layout's to give).
inline bool InScrolledContent(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget->parentWidget(); w != nullptr && w != window; w = w->parentWidget()) {
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget())) {
            if (w == area->viewport()) {
                return true;
            }
        }
    }
    return false;
}

// The texts the visible widgets of `window` show (labels, buttons, pop-ups, fields, group titles,
// tabs, the rows of item views, the window's title).
inline std::vector<ShownText> ShownTexts(QWidget* window) {
    std::vector<ShownText> shown;
    if (!window->windowTitle().isEmpty()) {
        shown.push_back(Shown(window, window->windowTitle()));
    }
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // A scroll area's viewport covers it: what it shows is seen where the viewport is seen.
        const auto* scrolled = qobject_cast<QAbstractScrollArea*>(w);
        const QWidget* seen = scrolled != nullptr ? scrolled->viewport() : w;
        if (w->window() != window || !w->isVisible() || seen->visibleRegion().isEmpty()) {
            continue;
        }
        const QFontMetrics metrics(w->font());
        // The room the widget's parents leave it on screen.
        const QRect visible = InScrolledContent(w, window) ? w->rect() : w->visibleRegion().boundingRect();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (!label->pixmap().isNull() || label->text().isEmpty()) {
                continue;
            }
            ShownText t = Shown(w, PlainText(label->text(), label->textFormat()));
            t.measured = !label->wordWrap() && !t.text.trimmed().isEmpty();
            t.need = WidestLine(metrics, t.text);
            const int margin = label->margin();
            t.area = label->contentsRect().adjusted(margin, margin, -margin, -margin).intersected(visible);
            t.alignment = label->alignment();
            shown.push_back(t);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            ShownText t = Shown(w, WithoutMnemonic(button->text()));
            if (t.text.isEmpty()) {
                continue;
            }
            t.measured = true;
            t.need = WidestLine(metrics, t.text);
            t.area = button->contentsRect();
            const bool icon = !button->icon().isNull();
            QStyle* style = button->style();
            if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
                t.area.setLeft(t.area.left() + style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w));
                t.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
                const Qt::ToolButtonStyle kind = tool->toolButtonStyle();
                if (kind == Qt::ToolButtonIconOnly && icon) {
                    continue;
                }
                if (icon && kind == Qt::ToolButtonTextBesideIcon) {
                    t.need += tool->iconSize().width() + 4;
                }
            } else if (auto* image = qobject_cast<MouseOverButton*>(w); image != nullptr && !image->currentImage().isNull()) {
                // An image button with a title: the image takes its own room beside the title.
                t.need += image->currentImage().deviceIndependentSize().toSize().width() + 5;
            } else if (qobject_cast<QPushButton*>(w) != nullptr) {
                if (icon) {
                    t.need += button->iconSize().width() + 4;
                }
                t.area.adjust(2, 0, -2, 0);
            }
            t.area = t.area.intersected(visible);
            shown.push_back(t);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // A pop-up that shortens its face's name says what it shows.
            const auto* eliding = dynamic_cast<ElidingComboBox*>(combo);
            ShownText t = Shown(w, eliding != nullptr ? eliding->shownText() : combo->currentText());
            if (t.text.isEmpty()) {
                continue;
            }
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            option.frame = combo->hasFrame();
            t.measured = !combo->isEditable();
            t.need = metrics.horizontalAdvance(t.text) + (combo->itemIcon(combo->currentIndex()).isNull()
                                                               ? 0
                                                               : combo->iconSize().width() + 4);
            t.area = combo->style()
                         ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
                         .intersected(visible);
            t.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            shown.push_back(t);
            for (int i = 0; i < combo->count(); ++i) {
                shown.push_back(Shown(w, combo->itemText(i)));
            }
        } else if (auto* path = dynamic_cast<PathLineEdit*>(w); path != nullptr && !path->hasFocus()) {
            // A path field shortens its path in the middle: what it shows must fit its room.
            ShownText t = Shown(w, path->shownText());
            if (t.text.isEmpty()) {
                continue;
            }
            t.measured = true;
            t.need = metrics.horizontalAdvance(t.text);
            t.area = path->textArea().intersected(visible);
            t.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            shown.push_back(t);
        } else if (auto* field = qobject_cast<QLineEdit*>(w)) {
            for (const QString& text : {field->text(), field->placeholderText()}) {
                if (!text.isEmpty()) {
                    shown.push_back(Shown(w, text));
                }
            }
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            if (!box->title().isEmpty()) {
                shown.push_back(Shown(w, WithoutMnemonic(box->title())));
            }
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                shown.push_back(Shown(w, WithoutMnemonic(tabs->tabText(i))));
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; model != nullptr && row < std::min(model->rowCount(), 200); ++row) {
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QModelIndex index = model->index(row, column);
                    const QString text = index.data(Qt::DisplayRole).toString();
                    if (text.isEmpty()) {
                        continue;
                    }
                    ShownText t = Shown(w, text);
                    // An item that tells the room it gives its text (a grid's tile and its name).
                    const QVariant room = index.data(MouseTrackingCollectionView::kTextRoomRole);
                    if (room.isValid()) {
                        const QVariant font = index.data(Qt::FontRole);
                        t.measured = true;
                        t.item = true;
                        t.need = QFontMetrics(font.isValid() ? font.value<QFont>() : w->font()).horizontalAdvance(text);
                        t.area = room.toRectF().toAlignedRect();
                        t.toolTip = index.data(Qt::ToolTipRole).toString();
                    }
                    shown.push_back(t);
                }
            }
        }
    }
    return shown;
}

inline std::string Describe(const QString& where, const ShownText& t) {
    return where.toStdString() + ": " + t.widget->metaObject()->className() + " " +
           t.widget->objectName().toStdString() + " \"" + t.text.toStdString() + "\"";
}

// The English language table as the build stages it (the interface's keys and their words).
inline QJsonObject EnglishTable(const QString& shareFolder) {
    QFile file(shareFolder + QStringLiteral("/translations/en.json"));
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Whether `text` is a key shown as it is: a key of the English table whose words differ from it, or a
// name made of words joined by underscores ("AlertQuit_Stay").
inline bool IsBareKey(const QString& text, const QJsonObject& english) {
    const QString trimmed = text.trimmed();
    const auto entry = english.constFind(trimmed);
    if (entry != english.constEnd() && entry->toString() != trimmed) {
        return true;
    }
    static const QRegularExpression name(QStringLiteral("^[A-Za-z][A-Za-z0-9]*(_[A-Za-z0-9]+)+$"));
    return name.match(trimmed).hasMatch();
}

// What BareKeys finds in `window`: one line per bare key.
inline std::vector<std::string> BareKeys(const QString& where, QWidget* window, const QJsonObject& english) {
    std::vector<std::string> found;
    for (const ShownText& t : ShownTexts(window)) {
        if (IsBareKey(t.text, english)) {
            found.push_back(Describe(where, t));
        }
    }
    return found;
}

// What UnexplainedClocks finds in `window`: clocks ("00:00:03.24") that do not say what their last
// field counts. The player's, the timeline's and the inspector's clocks count frames there, the audio
// editor's hundredths of a second: each names its fields in its tooltip
// ("Hours:minutes:seconds.frames").
inline std::vector<std::string> UnexplainedClocks(const QString& where, QWidget* window) {
    static const QRegularExpression clock(QStringLiteral("^\\d{2}:\\d{2}:\\d{2}[.:;]\\d{2}$"));
    std::vector<std::string> found;
    for (const ShownText& t : ShownTexts(window)) {
        if (!clock.match(t.text.trimmed()).hasMatch()) {
            continue;
        }
        if (!t.widget->toolTip().startsWith(QLatin1String("Hours:minutes:seconds."))) {
            found.push_back(Describe(where, t) + " does not say what its last field counts");
        }
    }
    return found;
}

// What ForeignDesktopWords finds in `window`: texts in another desktop's words or key signs (its file
// manager's name, its command and option key signs) and keys of the window's commands that need the
// Super key (Qt's Meta), which this desktop keeps for itself.
inline std::vector<std::string> ForeignDesktopWords(const QString& where, QWidget* window) {
    static const QRegularExpression foreign(QStringLiteral("Finder|\u2318|\u2325|\u2303|\bMeta\b|\bCmd\b|\bSuper\b"));
    std::vector<std::string> found;
    for (const ShownText& t : ShownTexts(window)) {
        if (foreign.match(t.text).hasMatch()) {
            found.push_back(Describe(where, t) + " speaks of another desktop");
        }
    }
    QList<QAction*> actions = window->findChildren<QAction*>();
    actions += window->actions();
    for (const QAction* action : actions) {
        for (const QKeySequence& keys : action->shortcuts()) {
            for (int i = 0; i < keys.count(); ++i) {
                if (keys[i].keyboardModifiers() & Qt::MetaModifier) {
                    found.push_back(where.toStdString() + ": \"" + action->text().toStdString() + "\" answers " +
                                    keys.toString(QKeySequence::PortableText).toStdString() +
                                    ", which needs the Super key");
                }
            }
        }
    }
    return found;
}

// Where a measured text stands in its widget (as wide as it needs, at most its room).
inline QRect TextRect(const ShownText& t) {
    const int width = std::min(t.need, t.area.width());
    const int height = std::min(QFontMetrics(t.widget->font()).height(), t.area.height());
    int x = t.area.left() + (t.area.width() - width) / 2;
    if (t.alignment & Qt::AlignLeft) {
        x = t.area.left();
    } else if (t.alignment & Qt::AlignRight) {
        x = t.area.right() + 1 - width;
    }
    int y = t.area.top() + (t.area.height() - height) / 2;
    if (t.alignment & Qt::AlignTop) {
        y = t.area.top();
    } else if (t.alignment & Qt::AlignBottom) {
        y = t.area.bottom() + 1 - height;
    }
    return QRect(x, y, width, height);
}

// Whether `t` is elided on purpose: its shown text ends with an ellipsis and the tooltip holds it.
inline bool ElidedWithTooltip(const ShownText& t) {
    return t.text.endsWith(QChar(0x2026)) && !t.toolTip.isEmpty();
}

// What the open pop-up lists of `window`'s pop-up buttons cut: each visible button's list is opened
// as a click opens it, and every item that needs more room than the list's viewport gives it (its
// text's width and what the list's delegate adds beside a text) is named; the list is closed again.
inline std::vector<std::string> PopupListProblems(const QString& where, QWidget* window) {
    std::vector<std::string> found;
    for (QComboBox* combo : window->findChildren<QComboBox*>()) {
        if (combo->window() != window || !combo->isVisible() || !combo->isEnabled() || combo->count() == 0 ||
            combo->visibleRegion().isEmpty()) {
            continue;
        }
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        if (!QTest::qWaitFor([list] { return list->isVisible() && list->viewport()->width() > 0; }, 2000)) {
            found.push_back(where.toStdString() + ": the list of " + combo->objectName().toStdString() + " did not open");
            continue;
        }
        const int room = list->viewport()->width();
        for (int i = 0; i < combo->count(); ++i) {
            const int need = PopupListItemNeed(combo, i);
            if (need > room) {
                ShownText t = Shown(combo, combo->itemText(i));
                found.push_back(Describe(where + QStringLiteral(", open list"), t) + " needs " + std::to_string(need) +
                                " px, has " + std::to_string(room));
            }
        }
        combo->hidePopup();
        QTest::qWait(20);
    }
    return found;
}

// What TextFit finds in `window`: texts wider than their room and sibling texts that overlap.
inline std::vector<std::string> TextFitProblems(const QString& where, QWidget* window) {
    std::vector<std::string> found;
    std::map<QWidget*, std::vector<std::pair<ShownText, QRect>>> byParent;
    for (const ShownText& t : ShownTexts(window)) {
        if (!t.measured || ElidedWithTooltip(t)) {
            continue;
        }
        if (t.need > t.area.width() + 1) {
            found.push_back(Describe(where, t) + " needs " + std::to_string(t.need) + " px, has " +
                            std::to_string(t.area.width()));
            continue;
        }
        QWidget* parent = t.widget->parentWidget();
        if (parent != nullptr && !t.item) {
            byParent[parent].push_back({t, TextRect(t).translated(t.widget->pos())});
        }
    }
    for (const auto& [parent, texts] : byParent) {
        for (size_t i = 0; i < texts.size(); ++i) {
            for (size_t j = i + 1; j < texts.size(); ++j) {
                if (texts[i].second.intersects(texts[j].second)) {
                    found.push_back(Describe(where, texts[i].first) + " overlaps \"" +
                                    texts[j].first.text.toStdString() + "\"");
                }
            }
        }
    }
    for (std::string& cut : PopupListProblems(where, window)) {
        found.push_back(std::move(cut));
    }
    return found;
}

// What ButtonsOffTheScreen finds in `window`: visible buttons that do not lie whole inside the
// available area of the window's screen (its panels left out), that their own parents cut, or that a
// click at their middle would not reach (another widget or window over them: QApplication::widgetAt
// is the one a person's pointer finds). A button inside a scroll area's content is reached by
// scrolling: only one whose middle is in view is checked, at its part in view.
inline std::vector<std::string> ButtonsOffTheScreen(const QString& where, QWidget* window) {
    std::vector<std::string> found;
    const QRect available = window->screen() != nullptr ? window->screen()->availableGeometry() : QRect();
    const auto name = [&](const QAbstractButton* button) {
        const QString text = WithoutMnemonic(button->text());
        return where.toStdString() + ": " + button->objectName().toStdString() + " \"" + text.toStdString() + "\"";
    };
    const auto describe = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    const QRect windowRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    if (!available.contains(windowRect)) {
        found.push_back(where.toStdString() + ": the window at " + describe(windowRect) +
                        " reaches past the screen's available area " + describe(available));
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (button->window() != window || !button->isVisible() || button->rect().isEmpty()) {
            continue;
        }
        // The part of the button its parents leave in view, in global coordinates.
        QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        const QRect whole = shown;
        for (const QWidget* w = button->parentWidget(); w != nullptr; w = w->parentWidget()) {
            shown &= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (w == window) {
                break;
            }
        }
        const bool scrolled = InScrolledContent(button, window);
        if (scrolled && !shown.contains(whole.center())) {
            continue;  // out of view until scrolled to
        }
        if (shown.isEmpty() || (!scrolled && shown != whole)) {
            found.push_back(name(button) + " at " + describe(whole) + " is cut to " + describe(shown));
            continue;
        }
        if (!available.contains(shown)) {
            found.push_back(name(button) + " at " + describe(shown) + " lies outside the available area " +
                            describe(available));
            continue;
        }
        const QWidget* hit = QApplication::widgetAt(shown.center());
        if (hit != button && !button->isAncestorOf(hit)) {
            found.push_back(name(button) + " at " + describe(shown) + " is covered by " +
                            (hit != nullptr ? hit->metaObject()->className() + std::string(" ") +
                                                  hit->objectName().toStdString()
                                            : std::string("nothing of this program")));
        }
    }
    return found;
}

// The modal runner of the walk. A window with a handler (by object name or class name) is answered
// by it; any other window is shown, handed to the visitor once it is on screen, and closed as a person
// closes it (its reject, which asks the questions a close asks). A question the walk meets on the way
// (the new-project window's quit question) is answered with `stay`.
class WindowWalk : public ModalRunner {
public:
    using Visit = std::function<void(const QString& name, QWidget* window)>;
    using Handler = std::function<int(QDialog&)>;

    WindowWalk() { previous_ = InstallModalRunner(this); }
    ~WindowWalk() override { InstallModalRunner(previous_); }

    int runModal(QDialog& dialog) override {
        const QString name = NameOf(dialog);
        seen.push_back(name);
        for (const auto& [key, handler] : handlers) {
            if (name.toStdString() == key || dialog.inherits(key.c_str())) {
                Handler run = handler;
                return run(dialog);
            }
        }
        if (!visit) {
            ADD_FAILURE() << "an unexpected modal window: " << name.toStdString();
            return QDialog::Rejected;
        }
        QPointer<QDialog> guard(&dialog);
        QTimer::singleShot(0, &dialog, [this, guard, name] {
            if (guard == nullptr || !QTest::qWaitForWindowExposed(guard.data())) {
                ADD_FAILURE() << name.toStdString() << " never showed";
                return;
            }
            QTest::qWait(150);  // the last layout passes
            if (guard == nullptr) {
                return;
            }
            Visit seenBy = visit;
            seenBy(name, guard.data());
            if (const auto inside = within.find(name.toStdString()); inside != within.end() && guard != nullptr) {
                auto act = inside->second;
                act(*guard);
            }
            if (guard != nullptr && guard->isVisible()) {
                guard->reject();
            }
        });
        // Never left waiting: a window that does not close is closed after a while.
        QTimer::singleShot(60000, &dialog, [guard, name] {
            if (guard != nullptr && guard->isVisible()) {
                ADD_FAILURE() << name.toStdString() << " did not close";
                guard->done(QDialog::Rejected);
            }
        });
        return dialog.exec();
    }

    static QString NameOf(const QDialog& dialog) {
        return dialog.objectName().isEmpty() ? QString::fromLatin1(dialog.metaObject()->className())
                                             : dialog.objectName();
    }

    Visit visit;                                                    // null: only handled windows
    std::map<std::string, Handler> handlers;                        // windows answered by the test
    std::map<std::string, std::function<void(QDialog&)>> within;    // more to see before closing
    std::vector<QString> seen;

private:
    ModalRunner* previous_ = nullptr;
};

}  // namespace fwtest
