// A title edited as a newcomer edits it, in the program's own windows over the real engine: the Lower
// Third and the Plain Title of the Titles pane dropped onto the overlay row over a grey clip made by
// FFmpeg, the Lower Third's text
// typed into the title panel's Text box in one burst of key events sent to the top-level window with
// no turn of the event loop between them, and at a typist's pace (the box keeps the text and the
// caret, the title and the saved project get it), and the Plain Title dragged
// in the preview by its dashed box (the text follows the box, the release is one undo step, a key
// right after the release changes nothing of it, and the saved project keeps the new place); the
// Plain Title's thumbnail on the timeline following the text typed into the box.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QPlainTextEdit>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "base/CommandManager.h"
#include "inspector/InspectorModuleTable.h"
#include "inspector/InspectorPanels.h"
#include "inspector/TextOptions.h"
#include "shell/EditorPropertyPanels.h"
#include "subtitle/subtitle_effect.h"
#include "support/TopWindowInput.h"

#include "ProgramRoad.h"
#include "support/RgbWithin.h"

namespace {

// The texts of every title in a project's JSON: the characters of each "chars" array, in order.
void TitleTexts(const QJsonValue& value, std::vector<QString>& out) {
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            TitleTexts(item, out);
        }
        return;
    }
    if (!value.isObject()) {
        return;
    }
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key() == QLatin1String("chars") && it.value().isArray()) {
            QString text;
            for (const QJsonValue& c : it.value().toArray()) {
                text += QChar(static_cast<char16_t>(c.toObject().value(QStringLiteral("char")).toInt()));
            }
            out.push_back(text);
        } else {
            TitleTexts(it.value(), out);
        }
    }
}

// The boxes ("x", "y", "w", "h" beside "chars") of every title in a project's JSON.
void TitleBoxes(const QJsonValue& value, std::vector<QRectF>& out) {
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            TitleBoxes(item, out);
        }
        return;
    }
    if (!value.isObject()) {
        return;
    }
    const QJsonObject object = value.toObject();
    if (object.contains(QStringLiteral("chars")) && object.contains(QStringLiteral("x"))) {
        out.emplace_back(object.value(QStringLiteral("x")).toDouble(), object.value(QStringLiteral("y")).toDouble(),
                         object.value(QStringLiteral("w")).toDouble(), object.value(QStringLiteral("h")).toDouble());
    }
    for (auto it = object.begin(); it != object.end(); ++it) {
        TitleBoxes(it.value(), out);
    }
}

class TitleEditingTest : public ProgramRoadTest {
protected:
    // A new project with a grey clip, the title `name` of the Titles pane dropped onto the overlay row
    // at 0 s and selected: its title panel's text module.
    SMTextOpt* TitleSelected(const QString& name) {
        const std::string clip = *scratch / "grey.mp4";
        if (!fwtest::RunFfmpeg({"-f", "lavfi", "-i", "color=c=0x404040:size=640x360:rate=25:duration=10", "-c:v",
                                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip}) ||
            !NewProjectWithClipOnTheMainTrack(QStringLiteral("Title Editing"), clip, 10000)) {
            ADD_FAILURE() << "no project with the clip";
            return nullptr;
        }
        LSegmentControl* segments = View()->resourceSegment();
        fwtest::ClickThroughWindow(segments->buttons()[2]);
        if (!SpinUntil([&] { return View()->libraryPane()->currentResourceViewIndex() == 2; }, 5000)) {
            ADD_FAILURE() << "the Titles pane";
            return nullptr;
        }
        VEResourceViewController* titles = View()->libraryPane()->teResourceVC();
        std::unique_ptr<QMimeData> tile;
        SpinUntil(
            [&] {
                tile = fwtest::TileDragData(
                    titles, [&name](const ILibraryNode& node) { return node.name() == name; });
                return tile != nullptr;
            },
            10000);
        overlayRow_ = -1;
        for (size_t i = 0; i < Timeline()->tracks().size(); ++i) {
            if (Timeline()->tracks()[i]->type() == TRACK_KIND_OVERLAY) {
                overlayRow_ = static_cast<int>(i);
            }
        }
        if (tile == nullptr || overlayRow_ < 0) {
            ADD_FAILURE() << "the title and the overlay row";
            return nullptr;
        }
        const QRectF row = Table()->rectOfRow(overlayRow_);
        const QPoint at =
            Table()->viewportPointFromTable(QPointF(Table()->rulerView()->posFromMsec(0.0) + 21.0, row.center().y())).toPoint();
        if (!DropOnTable(*tile, at)) {
            ADD_FAILURE() << "the drop";
            return nullptr;
        }
        auto* cell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(overlayRow_));
        if (cell == nullptr || cell->clipCells().empty()) {
            ADD_FAILURE() << "no title clip on the overlay row";
            return nullptr;
        }
        Window()->activateWindow();
        QApplication::setActiveWindow(Window());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Window()));
        fwtest::ClickThroughWindow(cell, cell->clipCells().front()->geometry().center());
        Idle();
        SMTextOpt* module = nullptr;
        SpinUntil(
            [&] {
                auto* pane = dynamic_cast<EditorPropertyPane*>(View()->curPropertyVC());
                auto* panel = pane != nullptr ? pane->findChild<MarkEditorViewController*>() : nullptr;
                module = panel != nullptr ? dynamic_cast<SMTextOpt*>(panel->moduleWithCode(MODULE_TITLE_TEXT)) : nullptr;
                return module != nullptr;
            },
            10000);
        EXPECT_NE(module, nullptr) << "the title panel's text module";
        return module;
    }
    // The title's attribute (the only block of the overlay row).
    ObjectAttribute* TitleAttribute() const {
        for (const auto& track : Timeline()->tracks()) {
            if (track->type() != TRACK_KIND_OVERLAY) {
                continue;
            }
            for (int k = 0; k < track->c_track()->GetChildCount(); ++k) {
                if (auto* block = dynamic_cast<BlockResource*>(track->c_track()->GetChild(k))) {
                    return block->GetAttribute();
                }
            }
        }
        return nullptr;
    }
    // Saves through the title bar's button; the saved project.
    QJsonObject Save() {
        MouseOverButton* save = Window()->saveButton();
        EXPECT_TRUE(save != nullptr && save->isEnabled()) << "an edited project can be saved";
        if (save == nullptr) {
            return {};
        }
        fwtest::ClickThroughWindow(save);
        EXPECT_TRUE(SpinUntil([&] { return !save->isEnabled(); }, 20000)) << "saved";
        return QJsonDocument::fromJson(QByteArray::fromStdString(App()->c_app()->GetProjectJson())).object();
    }
    // The picture in the preview (its non-black part) on the screen.
    QRect PictureOnScreen(const QImage& screen) const {
        const QRect preview = PreviewOnScreen().intersected(screen.rect());
        QRect picture;
        for (int y = preview.top(); y <= preview.bottom(); y += 2) {
            for (int x = preview.left(); x <= preview.right(); x += 2) {
                const QRgb p = screen.pixel(x, y);
                if (std::max({qRed(p), qGreen(p), qBlue(p)}) >= 40) {
                    picture |= QRect(x, y, 2, 2);
                }
            }
        }
        return picture;
    }
    // True once the preview's ink stands still: two grabs 150 ms apart give the same bounds, which
    // `ink` then holds (a first grab may catch the preview while it still draws the frame before).
    bool SettledInk(QRectF& ink, const QRectF& within = QRectF(0, 0, 1, 1)) const {
        const QRectF first = InkBounds(within);
        QTest::qWait(150);
        ink = InkBounds(within);
        return !ink.isEmpty() && ink == first;
    }
    // The white text's bounds in the picture, in fractions of the picture with y down (empty when none),
    // looked for `within` that part of it.
    QRectF InkBounds(const QRectF& within = QRectF(0, 0, 1, 1)) const {
        const QImage screen = ScreenImage();
        const QRect picture = PictureOnScreen(screen);
        if (picture.width() < 100) {
            return {};
        }
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
        int count = 0;
        const QRect part(picture.left() + static_cast<int>(within.left() * picture.width()),
                         picture.top() + static_cast<int>(within.top() * picture.height()),
                         static_cast<int>(within.width() * picture.width()),
                         static_cast<int>(within.height() * picture.height()));
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x) {
                if (NearWhite(screen.pixel(x, y))) {
                    ++count;
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
            }
        }
        if (count < 50) {
            return {};
        }
        return QRectF((x0 - picture.left()) / static_cast<double>(picture.width()),
                      (y0 - picture.top()) / static_cast<double>(picture.height()),
                      (x1 - x0) / static_cast<double>(picture.width()), (y1 - y0) / static_cast<double>(picture.height()));
    }
    int overlayRow_ = -1;
};

TEST_F(TitleEditingTest, ABurstOfKeysTypedIntoTheTextBoxArrivesWholeInTheBoxTheTitleAndTheSavedProject) {
    SMTextOpt* module = TitleSelected(QStringLiteral("Lower Third"));
    ASSERT_NE(module, nullptr);
    QPlainTextEdit* box = module->textEditView();
    ASSERT_TRUE(fwtest::ClickThroughWindow(box));
    ASSERT_TRUE(SpinUntil([&] { return box->hasFocus(); }, 5000)) << "the Text box has the focus";
    QWindow* window = Window()->windowHandle();
    const QString typed = QStringLiteral("the quick brown fox jumps over the lazy dog 0123456789");
    const auto* mark = dynamic_cast<MarkPropertyMgrWrapper*>(module->propertyWrapper().get());
    ASSERT_NE(mark, nullptr);
    // Ctrl+A, then the text with `paceMs` between the keys, the loop running between them; or, with
    // 0, in two bursts of key events, each key event straight after the one before with no turn of
    // the event loop between (QTest's key clicks run the loop after each press and release; these go
    // through Qt's own key entry, as a window system hands a fast typist's keys over), the loop
    // running between the bursts only. The second burst goes where the first left the caret.
    for (const int paceMs : {12, 30, 0}) {
        SCOPED_TRACE(paceMs);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        auto keyOf = [](QChar c) { return c == QLatin1Char(' ') ? int(Qt::Key_Space) : int(c.toUpper().unicode()); };
        if (paceMs == 0) {
            const qsizetype half = typed.size() / 2;
            for (const QString& burst : {typed.left(half), typed.mid(half)}) {
                for (const QChar c : burst) {
                    qt_handleKeyEvent(window, QEvent::KeyPress, keyOf(c), Qt::NoModifier, QString(c));
                    qt_handleKeyEvent(window, QEvent::KeyRelease, keyOf(c), Qt::NoModifier, QString(c));
                }
                SpinUntil([&] { return mark->getText() == box->toPlainText(); }, 5000);
                QTest::qWait(100);
            }
        } else {
            for (const QChar c : typed) {
                QTest::keyClick(window, static_cast<Qt::Key>(keyOf(c)), Qt::NoModifier);
                QTest::qWait(paceMs);
            }
        }
        EXPECT_EQ(box->toPlainText().toStdString(), typed.toStdString()) << "the box right after the typing";
        EXPECT_EQ(box->textCursor().position(), typed.size()) << "the caret stays at the end of the typing";
        // The title follows once the loop has run; the box stays as typed through the reloads.
        EXPECT_TRUE(SpinUntil([&] { return mark->getText() == typed; }, 5000))
            << "the title's text: " << mark->getText().toStdString();
        QTest::qWait(300);
        EXPECT_EQ(box->toPlainText().toStdString(), typed.toStdString());
        EXPECT_EQ(box->textCursor().position(), typed.size());
    }
    // More typing at the caret, a key at a time with the loop running between: it lands at the end.
    for (const char ch : {'!', '?'}) {
        QTest::keyClick(window, ch, Qt::NoModifier);
        QTest::qWait(12);
    }
    EXPECT_TRUE(SpinUntil([&] { return box->toPlainText() == typed + QStringLiteral("!?"); }, 5000))
        << box->toPlainText().toStdString();
    Shot("typed");

    std::vector<QString> texts;
    TitleTexts(Save(), texts);
    EXPECT_NE(std::find(texts.begin(), texts.end(), typed + QStringLiteral("!?")), texts.end())
        << "the saved project holds the typed title";
}

TEST_F(TitleEditingTest, ATitleDraggedInThePreviewMovesItsTextAndKeepsThePlaceAsOneUndoStep) {
    SMTextOpt* module = TitleSelected(QStringLiteral("Plain Title"));
    ASSERT_NE(module, nullptr);
    ObjectAttribute* title = TitleAttribute();
    ASSERT_NE(title, nullptr);
    SeekPreview(2000.0);
    QRectF before;
    ASSERT_TRUE(SpinUntil([&] { return SettledInk(before); }, 15000)) << "the title's text";
    const SubtitleFrame frame = SubtitleGetFrame(title);
    title = nullptr;
    Shot("before-drag");

    // Press inside the dashed box (the title's frame: fractions of the picture, y up), drag a quarter
    // of the picture to the right and a fifth up, release, and press Right (next frame) at once.
    const QImage screen = ScreenImage();
    const QRect picture = PictureOnScreen(screen);
    ASSERT_GT(picture.width(), 100);
    const QPointF centre(picture.left() + (frame.x + frame.width / 2.0) * picture.width(),
                         picture.top() + (1.0 - frame.y - frame.height / 2.0) * picture.height());
    const QPoint from = Window()->mapFromGlobal(centre.toPoint());
    const QPoint by(picture.width() / 4, -picture.height() / 5);
    QWindow* window = Window()->windowHandle();
    QTest::mouseMove(window, from);
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 8; ++i) {
        QTest::mouseMove(window, from + by * i / 8);
        QTest::qWait(30);
    }
    QRectF during = InkBounds();
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + by);
    QTest::keyClick(window, Qt::Key_Right);
    Idle();
    QTest::qWait(300);
    Shot("after-drag");

    EXPECT_NEAR(during.left() - before.left(), 0.25, 0.03) << "the text follows the box while dragging";
    const SubtitleFrame moved = SubtitleGetFrame(TitleAttribute());
    EXPECT_NEAR(moved.x - frame.x, 0.25, 0.02);
    EXPECT_NEAR(moved.y - frame.y, 0.2, 0.02);
    // The preview after the next frame still shows the text at its new place.
    SeekPreview(2000.0);
    QRectF after;
    ASSERT_TRUE(SpinUntil([&] { return SettledInk(after); }, 15000));
    EXPECT_NEAR(after.left() - before.left(), 0.25, 0.03);
    EXPECT_NEAR(after.top() - before.top(), -0.2, 0.03);

    std::vector<QRectF> boxes;
    TitleBoxes(Save(), boxes);
    ASSERT_EQ(boxes.size(), 1u) << "one title in the saved project";
    EXPECT_NEAR(boxes[0].x() - frame.x, 0.25, 0.02) << "the saved project keeps the new place";
    EXPECT_NEAR(boxes[0].y() - frame.y, 0.2, 0.02);

    // One undo step: Undo puts the title back where the press found it, Redo where the release left
    // it. (An undone step puts back a copy of the attribute: it is asked for again.)
    CommandManager& steps = App()->c_app()->GetMainTimeline()->GetCommandManager();
    ASSERT_TRUE(steps.CanUndo());
    steps.Undo();
    Idle();
    const SubtitleFrame undone = SubtitleGetFrame(TitleAttribute());
    EXPECT_NEAR(undone.x, frame.x, 1e-4);
    EXPECT_NEAR(undone.y, frame.y, 1e-4);
    steps.Redo();
    Idle();
    EXPECT_NEAR(SubtitleGetFrame(TitleAttribute()).x, moved.x, 1e-4);
}

// The Plain Title edited in the preview as a person edits it: one double-click on its text starts
// editing (the box does not move with it), a click in the left half of its first letter puts the
// caret before it and a key typed straight after the click lands there, Left steps the caret (not the
// play-head), a drag over the end of the text selects it and the next key replaces it; Escape ends
// editing (a key then leaves the text) and, once the box is put away, the keys reach the window's
// own commands again (Right steps the play-head). The title and the saved project hold the text
// typed.
TEST_F(TitleEditingTest, ATitleEditedInThePreviewTakesTheKeysTypedAfterAClickInItsText) {
    SMTextOpt* module = TitleSelected(QStringLiteral("Plain Title"));
    ASSERT_NE(module, nullptr);
    const auto* mark = dynamic_cast<MarkPropertyMgrWrapper*>(module->propertyWrapper().get());
    ASSERT_NE(mark, nullptr);
    ASSERT_EQ(mark->getText().toStdString(), "Title");
    SeekPreview(2000.0);
    const SubtitleFrame frame = SubtitleGetFrame(TitleAttribute());
    // Inside the title's box (y down), clear of the dashed line that shows the box while it is edited.
    const QRectF inside(frame.x + 0.02, 1.0 - frame.y - frame.height + 0.02, frame.width - 0.04, frame.height - 0.04);
    QRectF ink;
    ASSERT_TRUE(SpinUntil([&] { return SettledInk(ink, inside); }, 15000)) << "the title's text";
    const QImage screen = ScreenImage();
    const QRect picture = PictureOnScreen(screen);
    ASSERT_GT(picture.width(), 100);
    // A point of the picture (fractions, y down) in the window.
    const auto at = [&](double fx, double fy) {
        return Window()->mapFromGlobal(
            QPointF(picture.left() + fx * picture.width(), picture.top() + fy * picture.height()).toPoint());
    };
    QWindow* window = Window()->windowHandle();
    auto* preview = static_cast<QWidget*>(View()->previewContainer()->holdView());
    const auto editing = [&] { return preview->inputMethodQuery(Qt::ImEnabled).toBool(); };
    const double midY = ink.top() + ink.height() / 2.0;

    QTest::mouseMove(window, at(ink.center().x(), midY));
    QTest::mouseDClick(window, Qt::LeftButton, {}, at(ink.center().x(), midY));
    ASSERT_TRUE(SpinUntil(editing, 3000)) << "one double-click starts editing the text";
    // A drag right after it selects text; it does not move the box.
    QTest::mousePress(window, Qt::LeftButton, {}, at(ink.center().x(), midY));
    for (int i = 1; i <= 6; ++i) {
        QTest::mouseMove(window, at(ink.center().x() + 0.03 * i, midY + 0.01 * i));
        QTest::qWait(20);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(ink.center().x() + 0.18, midY + 0.06));
    const SubtitleFrame afterDrag = SubtitleGetFrame(TitleAttribute());
    EXPECT_NEAR(afterDrag.x, frame.x, 1e-4) << "a drag while editing leaves the box where it is";
    EXPECT_NEAR(afterDrag.y, frame.y, 1e-4);
    Shot("editing-selected");

    // A click in the left half of the "T", the key straight after it.
    const double firstLetter = ink.left() + 2.0 / picture.width();
    QTest::mouseClick(window, Qt::LeftButton, {}, at(firstLetter, midY));
    QTest::keyClick(window, Qt::Key_X);
    EXPECT_TRUE(SpinUntil([&] { return mark->getText() == QStringLiteral("xTitle"); }, 3000))
        << "the key lands where the click put the caret: " << mark->getText().toStdString();
    // Left steps the caret back before the "x", not the play-head.
    Idle();
    const double playHead = View()->playHead()->getMarkerLoctionInMsec();
    QTest::keyClick(window, Qt::Key_Left);
    QTest::keyClick(window, Qt::Key_Y);
    EXPECT_TRUE(SpinUntil([&] { return mark->getText() == QStringLiteral("yxTitle"); }, 3000))
        << mark->getText().toStdString();
    Idle();
    EXPECT_DOUBLE_EQ(View()->playHead()->getMarkerLoctionInMsec(), playHead) << "Left moved the caret only";
    EXPECT_TRUE(editing());
    Shot("editing-typed");

    // A drag from the right end of the text leftwards over its last letters selects them; the next
    // key replaces them.
    QRectF typed;
    ASSERT_TRUE(SpinUntil([&] { return SettledInk(typed, inside); }, 15000));
    const double right = typed.right() - 2.0 / picture.width();
    const double typedMid = typed.top() + typed.height() / 2.0;
    QTest::mousePress(window, Qt::LeftButton, {}, at(right, typedMid));
    for (int i = 1; i <= 6; ++i) {
        QTest::mouseMove(window, at(right - typed.width() * 0.3 * i / 6.0, typedMid));
        QTest::qWait(20);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(right - typed.width() * 0.3, typedMid));
    QTest::keyClick(window, Qt::Key_Z);
    EXPECT_TRUE(SpinUntil(
        [&] {
            const QString text = mark->getText();
            return text.startsWith(QStringLiteral("yxTi")) && text.endsWith(QLatin1Char('z')) && text.size() < 7;
        },
        3000))
        << "the dragged letters are replaced: " << mark->getText().toStdString();
    const QString edited = mark->getText();

    // Escape ends editing: a key typed then leaves the text. A second Escape puts the title's box
    // away, and Right is the window's again (it steps the play-head).
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(SpinUntil([&] { return !editing(); }, 3000)) << "Escape ends editing";
    QTest::keyClick(window, Qt::Key_Q);
    QTest::keyClick(window, Qt::Key_Escape);
    Idle();
    const double beforeRight = View()->playHead()->getMarkerLoctionInMsec();
    QTest::keyClick(window, Qt::Key_Right);
    // (The marker stands where the clip was clicked, the preview where it was sought: Right steps
    // from the preview's frame.)
    EXPECT_TRUE(SpinUntil([&] { return View()->playHead()->getMarkerLoctionInMsec() != beforeRight; }, 3000))
        << "Right steps the play-head once editing has ended";
    EXPECT_EQ(mark->getText().toStdString(), edited.toStdString()) << "the keys after editing leave the text";

    // Editing again, then the play-head moves: editing ends, and a key typed then leaves the text.
    // The double-click comes once the sought frame is on the screen, as a person's would: a seek
    // still on its way after it would end the editing it starts.
    const uint64_t shownBefore = View()->currPlayer()->framesShown();
    SeekPreview(2000.0);
    ASSERT_TRUE(SpinUntil([&] { return View()->currPlayer()->framesShown() > shownBefore; }, 15000));
    QRectF again;
    ASSERT_TRUE(SpinUntil([&] { return SettledInk(again, inside); }, 15000));
    QTest::mouseDClick(window, Qt::LeftButton, {}, at(ink.center().x(), midY));
    ASSERT_TRUE(SpinUntil(editing, 3000)) << "a double-click on the title again";
    SeekPreview(2400.0);
    EXPECT_TRUE(SpinUntil([&] { return !editing(); }, 3000)) << "the play-head moving ends editing";
    QTest::keyClick(window, Qt::Key_W);
    Idle();
    EXPECT_EQ(mark->getText().toStdString(), edited.toStdString());

    std::vector<QString> texts;
    TitleTexts(Save(), texts);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].toStdString(), edited.toStdString()) << "the saved project holds the text typed";
}

}  // namespace

// The Plain Title's thumbnail on the overlay row follows its text: read off the screen before and
// after a new text is typed into the Text box, the thumbnail's picture changed with it (the
// package's own picture, with its sample word, stays the same whatever the text), and again with
// the next text; a one-letter text leaves a narrower ink than a long one.
TEST_F(TitleEditingTest, ATitlesThumbnailOnTheTimelineFollowsItsText) {
    SMTextOpt* module = TitleSelected(QStringLiteral("Plain Title"));
    ASSERT_NE(module, nullptr);
    auto* cell = qobject_cast<LTimelineTableCellView*>(Table()->viewAtRow(overlayRow_));
    ASSERT_NE(cell, nullptr);
    ASSERT_FALSE(cell->clipCells().empty());
    LTimelineClipView* view = cell->clipCells().front();
    ASSERT_FALSE(view->representedMedias().empty());
    TimelineClipData* clip = view->representedMedias().back();
    ASSERT_NE(clip, nullptr);
    // The thumbnail as the screen shows it: the leading picture of the clip's body, below its tab.
    const auto thumbOnScreen = [&]() -> QImage {
        view->update();
        QTest::qWait(300);
        const QImage thumb = clip->thumb();
        const double h = view->frame().height() - 10.0;
        const double w = thumb.height() > 0 ? h * thumb.width() / thumb.height() : 0.0;
        // Inset from the clip's border and its selected edge's handle.
        const QPoint topLeft = view->mapToGlobal(QPoint(8, static_cast<int>(view->height() - h) + 2));
        const QRect r(topLeft, QSize(static_cast<int>(w) - 10, static_cast<int>(h) - 4));
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(r).convertToFormat(QImage::Format_RGB32);
    };
    // The share of the pixels that differ (by more than 60 in a channel) between two readings.
    const auto changed = [](const QImage& a, const QImage& b) {
        if (a.size() != b.size() || a.isNull()) {
            return 1.0;
        }
        int n = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                n += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 60;
            }
        }
        return static_cast<double>(n) / (a.width() * a.height());
    };
    // The width of the near-white ink, as a share of the thumbnail's width.
    const auto inkSpan = [](const QImage& image) {
        int x0 = INT32_MAX;
        int x1 = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                }
            }
        }
        return x1 >= x0 ? static_cast<double>(x1 - x0 + 1) / image.width() : 0.0;
    };
    const QImage before = thumbOnScreen();
    ASSERT_GT(before.width(), 20) << "a thumbnail drawn on the clip";
    ASSERT_GT(inkSpan(before), 0.05) << "the title's word in its thumbnail";

    QPlainTextEdit* box = module->textEditView();
    ASSERT_TRUE(fwtest::ClickThroughWindow(box));
    ASSERT_TRUE(SpinUntil([&] { return box->hasFocus(); }, 5000));
    QWindow* window = Window()->windowHandle();
    const auto type = [&](const QString& text) {
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text) {
            QTest::keyClick(window, static_cast<Qt::Key>(c.toUpper().unicode()), Qt::NoModifier);
        }
        const auto* mark = dynamic_cast<MarkPropertyMgrWrapper*>(module->propertyWrapper().get());
        EXPECT_TRUE(mark != nullptr && SpinUntil([&] { return mark->getText() == text; }, 5000)) << "the title's text";
        Idle();
    };
    type(QStringLiteral("wwwwwwwwwwwwwwww"));
    Shot("wide-text");
    const QImage wide = thumbOnScreen();
    EXPECT_GT(changed(before, wide), 0.02) << "the thumbnail shows the new text";
    type(QStringLiteral("i"));
    Shot("narrow-text");
    const QImage narrow = thumbOnScreen();
    EXPECT_GT(changed(wide, narrow), 0.02) << "the thumbnail follows the next text";
    EXPECT_LT(inkSpan(narrow), inkSpan(wide) * 0.5);
}
