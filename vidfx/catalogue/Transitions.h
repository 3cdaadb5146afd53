/*
 * Declares the transition classes through two macros, so an entry in the list is a whole class.
 * The constructor and kShader are only declared here; the definition macros of TransitionSource.h
 * supply both under the same class name, and an entry without them compiles but fails to link once
 * it is used. Both macros are undefined at the end so that they do not reach the including files.
 */
#pragma once
// The transitions of the catalogue: one class per transition, named as its identifier, which is also
// its display-name key. Each adds its program and, where it differs from the base, its default
// duration.

#include "CTransition.h"

// Extra members arrive through __VA_ARGS__, so their text may contain commas; an entry such as
// Fade passes none and leaves that place empty. The stringised name is the key given to translate,
// so renaming a class also changes the text that is looked up.
#define FW_TRANSITION_CLASS(Name, ...)                                  \
    class Name : public CTransition {                                   \
    public:                                                             \
        Name();                                                         \
        std::string getName() override { return translate(#Name); }     \
        __VA_ARGS__                                                     \
        static const char* const kShader;                               \
    };

// Passes the duration override as the extra member: FadeColor returns 3.0, while classes declared
// with the plain macro inherit the base's value. The override keyword makes the build fail if the
// base signature changes.
#define FW_TRANSITION_CLASS_LASTING(Name, seconds) \
    FW_TRANSITION_CLASS(Name, double getDefaultDuration() override { return seconds; })

// Spelling and case matter in this list, as in the lower-case burn, because the name is used
// literally as class, key and, in the definition macros, identifier.
FW_TRANSITION_CLASS(Fade)
FW_TRANSITION_CLASS_LASTING(FadeColor, 3.0)
FW_TRANSITION_CLASS_LASTING(FadeColorWhite, 3.0)
FW_TRANSITION_CLASS_LASTING(Fadegrayscale, 3.0)
FW_TRANSITION_CLASS(ColourDistance)
FW_TRANSITION_CLASS_LASTING(Luma, 3.0)
FW_TRANSITION_CLASS_LASTING(Dreamy, 3.0)
FW_TRANSITION_CLASS(Ripple)
FW_TRANSITION_CLASS(LinearBlur)
FW_TRANSITION_CLASS_LASTING(Colorphase, 3.0)
FW_TRANSITION_CLASS_LASTING(Multiply_blend, 3.0)
FW_TRANSITION_CLASS(burn)
FW_TRANSITION_CLASS(Morph)
FW_TRANSITION_CLASS_LASTING(Displacement, 3.0)
FW_TRANSITION_CLASS_LASTING(GlitchDisplace, 3.0)
FW_TRANSITION_CLASS(GlitchMemories)
FW_TRANSITION_CLASS_LASTING(SimpleZoom, 5.0)
FW_TRANSITION_CLASS_LASTING(CrossZoom, 2.5)
FW_TRANSITION_CLASS_LASTING(Rotate_scale_fade, 1.5)
FW_TRANSITION_CLASS(Swap)
FW_TRANSITION_CLASS(WipeUp)
FW_TRANSITION_CLASS(WipeDown)
FW_TRANSITION_CLASS(WipeLeft)
FW_TRANSITION_CLASS(WipeRight)
FW_TRANSITION_CLASS(Angular)
FW_TRANSITION_CLASS(RAngular)
FW_TRANSITION_CLASS_LASTING(BowTieHorizontal, 2.0)
FW_TRANSITION_CLASS_LASTING(BowTieVertical, 2.0)
FW_TRANSITION_CLASS_LASTING(Directionalwarp, 2.5)
FW_TRANSITION_CLASS(Directionalwipe)
FW_TRANSITION_CLASS_LASTING(Crosswarp, 2.5)
FW_TRANSITION_CLASS_LASTING(Pinwheel, 1.0)
FW_TRANSITION_CLASS_LASTING(Bounce, 4.0)
FW_TRANSITION_CLASS(Directional)
FW_TRANSITION_CLASS(Doorway)
FW_TRANSITION_CLASS_LASTING(Perlin, 3.0)
FW_TRANSITION_CLASS_LASTING(Polar_function, 1.0)
FW_TRANSITION_CLASS_LASTING(Heart, 1.0)
FW_TRANSITION_CLASS(Circle)
FW_TRANSITION_CLASS(Circleopen)
FW_TRANSITION_CLASS_LASTING(PolkaDotsCurtain, 1.5)
FW_TRANSITION_CLASS(Squareswire)
FW_TRANSITION_CLASS(DoomScreenTransition)
FW_TRANSITION_CLASS_LASTING(UndulatingBurnOut, 3.0)
FW_TRANSITION_CLASS(Mosaic)
FW_TRANSITION_CLASS(GridFlip)
FW_TRANSITION_CLASS(Flyeye)
FW_TRANSITION_CLASS_LASTING(Pixelize, 2.5)
FW_TRANSITION_CLASS(CrazyParametricFun)
FW_TRANSITION_CLASS(Swirl)
FW_TRANSITION_CLASS_LASTING(ButterflyWaveScrawler, 3.0)
FW_TRANSITION_CLASS(WaterWave)
FW_TRANSITION_CLASS(Kaleidoscope)
FW_TRANSITION_CLASS(Shrinkage)
FW_TRANSITION_CLASS(Windowblinds)
FW_TRANSITION_CLASS(InvertedPageCurl)
FW_TRANSITION_CLASS_LASTING(Cube, 1.5)
FW_TRANSITION_CLASS(Squeeze)
FW_TRANSITION_CLASS(Crosshatch)
FW_TRANSITION_CLASS(Luminance_melt)

#undef FW_TRANSITION_CLASS_LASTING
#undef FW_TRANSITION_CLASS
