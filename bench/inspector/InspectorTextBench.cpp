// One keystroke in the subtitle text module: the typed text stored as one undoable change of the
// line, the module's reload and the preview's 1920x1080 redraw, against the baseline of a bare
// subtitle-renderer render of the same frame with the new text, in the same run.
// Target: a keystroke under 50 ms.
// Run headless: EGL_PLATFORM=surfaceless QT_QPA_PLATFORM=offscreen FW_AUDIO_OUTPUT=null
//   build/bench/stage/bin/bench_inspector_text [keystrokes]

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/UserFolders.h"
#include "attr/AttributeRenderChain.h"
#include "base/BuildPlace.h"
#include "bridge/MediaPlayerWrapper.h"
#include "bridge/TimelineWrapper.h"
#include "gl/CFrameRenderer.h"
#include "inspector/TextOptions.h"
#include "model/MainTimeline.h"
#include "model/TextEffectBlock.h"
#include "model/TrackBase.h"
#include "resource/TextEffectConfig.h"
#include "resource/TextEffectResource.h"
#include "subtitle/AssRenderer.h"
#include "support/BenchClips.h"
#include "support/QuietPlayerDelegate.h"
#include "text/LocalFontDB.h"
#include "timeline/TimelineObjectFactory.h"
#include "util/MainThread.h"
#include "support/BenchUsage.h"
#include "support/OffscreenQuiet.h"

namespace {

// Places a text clip on a timeline, opens its subtitle document through a player, and types
// letters into the text module's edit box while timing each one. The baseline feeds a growing
// script to a standalone subtitle renderer, with no document, widget or player involved. Both
// loops add the same letters in the same order, so their texts grow at the same rate. The widgets
// live in an inner block that ends before the document, player and timeline are released.
std::string AssScript(const std::string& text) {
    // The script resolution equals the 1920x1080 render size, so positions are in pixels:
    // (960,810) is the middle of the width and three quarters down, and alignment 2 puts the
    // bottom centre of the text there. The text is inserted without escaping, which suits the
    // plain letters used here; braces or line breaks would be read as script syntax.
    return "[Script Info]\nScriptType: v4.00+\nPlayResX: 1920\nPlayResY: 1080\n\n[V4+ Styles]\n"
           "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
           "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
           "MarginL, MarginR, MarginV, Encoding\n"
           "Style: Default,Liberation Sans,110,&H00FFFFFF,&H00FFFFFF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,3,0,"
           "2,10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
           "Text\nDialogue: 0,0:00:00.00,0:00:03.00,Default,,0,0,0,,{\\pos(960,810)}" +
           text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    fwbench::AnswerUsage(argc, argv,
                         "usage: bench_inspector_text [KEYSTROKES]\n"
                         "  KEYSTROKES  keystrokes typed (default 100)\n"
                         "Prints the time of a keystroke beside a bare subtitle render of the same frame.\n", {"-platform"});
    fwbench::QuietOffscreenSession();
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QApplication app(argc, argv);
    InstallMainThreadDispatcher();
    CFrameRenderer::setChainFactory(&AttributeRenderChain::make);
    // Comes before the text clip is created, so that the font folders are known by the time text
    // is laid out.
    LocalFontDB::setScanDirectories(SystemFontFolders());
    InstallTimelineObjectFactory();
    // The effect is read from the stage folder fixed at build time, so the bench needs the staged
    // subtitle effects to be there.
    const std::string folder = std::string(FW_STAGE_DIR) + "/share/framewick/subtitle_effects/plain_text";
    auto* config = new TextEffectConfig();
    config->folder = folder;
    config->type = "text";
    config->init = folder + "/init.lua";
    // Three seconds, the same length as the dialogue line in the baseline script.
    config->initdurMs = 3000;
    auto resource = std::make_unique<TextEffectResource>(nullptr, config);
    auto timeline = std::make_unique<MainTimeline>(nullptr);
    timeline->SetCompactTrackLayout(0);
    timeline->InitDefaultTracks();
    timeline->UpdateVisibleRange(false, 0.0, DBL_MAX);
    auto* block = new TextEffectBlock(resource.get());
    // The attribute has to be ready before the block goes on the track; if that fails, the
    // placement is not tried. Index 4 is used again below to find the mirror of the same track, so
    // the two must change together.
    if (!block->InitAttribute() || !dynamic_cast<TrackBase*>(timeline->GetChild(4))->AddBlock(block, 0.0)) {
        std::fprintf(stderr, "the text clip could not be placed (%s)\n", folder.c_str());
        return 1;
    }
    auto mirrors = std::make_unique<TimelineWrapper>(timeline.get(), nullptr);
    QuietPlayerDelegate delegate;
    std::shared_ptr<MediaPlayerWrapper> player =
        MediaPlayerWrapper::initMainPlayer(nullptr, &delegate, PlayerEngineContext{}, timeline.get());
    player->setTimelineClip(timeline.get(), nullptr);
    fwbench::ClipMirror clip(block, mirrors->tracks()[4].get());
    auto document = InspectorSubtitleDocWrapper::make(player, &clip);
    // At least one dialogue is needed, because the module is pointed at dialogue 0.
    if (document == nullptr || document->nbDialog() < 1) {
        std::fprintf(stderr, "no subtitle document for the clip\n");
        return 1;
    }
    {
        SBTextOpt module;
        // The dialogue index and the document are both set before the reload, which fills the edit
        // box from them.
        module.setDialogIndex(0);
        module.setPropertyWrapper(document);
        module.reloadParams();
        module.show();
        QPlainTextEdit* box = module.textEditView();
        QTextCursor cursor = box->textCursor();
        cursor.movePosition(QTextCursor::End);
        // textCursor() returns a copy, so moving it has no effect on the box until it is set back.
        // Starting at the end makes the typed letters append.
        box->setTextCursor(cursor);

        std::string typed = "Title";
        auto renderer = morvanta::ass::makeSimpleRenderData({1920, 1080}, AssScript(typed), "");
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < steps; ++i) {
            // Gives Titlea, Titleab and so on, starting again at a after z. The script differs on
            // every pass, so an earlier picture cannot be reused; after 100 passes the text has
            // 105 characters.
            typed += static_cast<char>('a' + i % 26);
            renderer->setScript({1920, 1080}, AssScript(typed));
            bool has = false;
            // 1000 ms falls inside the line's 0 to 3 second span, so there is text to draw.
            renderer->render(1000, has);
        }
        const double baseline = fwbench::MsPerRound(timer, steps);
        timer.restart();
        for (int i = 0; i < steps; ++i) {
            // Inserting through a copy of the cursor still edits the box's document, and the box's
            // own cursor at that place moves along behind the new letter. The edit sets off the
            // module's handling of changed text, as typing would.
            box->textCursor().insertText(QString(QChar('a' + i % 26)));
            module.reloadParams();
            // Kept inside the timed loop so that work posted by the edit and the reload is counted
            // with the keystroke.
            QCoreApplication::processEvents();
        }
        const double keystroke = fwbench::MsPerRound(timer, steps);
        std::printf("%d keystrokes in the subtitle text module (offscreen)\n", steps);
        // Given for comparison only: the target is a fixed 50 ms for the whole keystroke, not a
        // multiple of this figure.
        std::printf("  baseline, bare 1920x1080 subtitle render: %8.3f ms per keystroke\n", baseline);
        std::printf("  keystroke (undo step, reload, redraw):    %8.3f ms per keystroke (target under 50 ms)\n",
                    keystroke);
    }
    // The document was made with the player and goes before it. The player is stopped before its
    // reference is dropped, and the timeline outlasts the mirrors that point into it. The text
    // resource is declared earlier than the timeline, so it is still there when the block is
    // destroyed.
    document.reset();
    player->stop();
    player->prepareRemove();
    player.reset();
    mirrors.reset();
    timeline.reset();
    RemoveMainThreadDispatcher();
    return 0;
}
