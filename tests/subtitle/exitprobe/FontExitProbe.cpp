// A process that does what the program does with fonts, then ends: the system's font folder set up
// and scanned, a family looked up and a title line rendered through libass. Run by the subtitle
// tests with the leak check on, so whatever fontconfig took and nobody gave back is reported at
// exit. Prints the font file found and the number of images rendered.
//
// Usage: font_exit_probe <scratch folder>

#include <cstdio>
#include <string>
#include <vector>

#include "subtitle/AssRenderer.h"
#include "text/FontConfig.h"
#include "text/SystemFonts.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: font_exit_probe <scratch folder>\n");
        return 2;
    }
    const std::string scratch = argv[1];
    const std::vector<std::string> folders{"/usr/share/fonts"};
    SetupFontConfig(scratch + "/fc_temp", scratch + "/fc_cache", folders);
    if (!ScanFontDirectories(folders, nullptr)) {
        return 3;
    }
    (void)defaultTextFont();
    const std::string script =
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 320\nPlayResY: 180\n\n[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
        "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
        "MarginL, MarginR, MarginV, Encoding\n"
        "Style: Default,DejaVu Sans,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,"
        "10,10,10,1\n\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:00.00,0:00:05.00,Default,,0,0,0,,Title\n";
    bool hasImages = false;
    const size_t images =
        morvanta::ass::makeSimpleRenderData({320, 180}, script, "")->render(1000, hasImages).size();
    std::printf("%s\n%zu images\n", FontFileForFamily("DejaVu Sans", false, false, 12).c_str(), images);
    return 0;
}
