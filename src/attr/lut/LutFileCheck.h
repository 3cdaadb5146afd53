#pragma once
// A look at a LUT file's text before OpenColorIO reads it: the sizes a ".cube" file declares must
// be within bounds and match the data lines it holds, and every number must be finite. The reader
// sizes its tables from the declared sizes, so a short file declaring a huge size would otherwise
// make it reserve gigabytes before it finds the data missing.

#include <string>

namespace lut_files {

inline constexpr long kMaxCubeSize3d = 256;
inline constexpr long kMaxCubeSize1d = 65536;

// True when the text may be handed to the reader; otherwise false with a reason for the log.
// `extension` is lower case without the dot ("cube", "3dl").
bool checkLutText(const std::string& text, const std::string& extension, std::string& reason);
// The same for a file, by its extension (any case); an unreadable file is refused too.
bool checkLutFile(const std::string& path, std::string& reason);
// The text as OpenColorIO's readers take it. A ".cube" file in the form with a shaper or input
// ranges (LUT_1D_INPUT_RANGE, LUT_3D_INPUT_RANGE, or LUT_1D_SIZE beside LUT_3D_SIZE) loses its TITLE
// lines, which the reader of that form refuses; every other line, the tables among them, is kept
// byte for byte. Any other text is returned as it is.
std::string readerText(const std::string& text, const std::string& extension);
// The text after the path's last ".", in lower case ("" without a dot).
std::string lowerExtension(const std::string& path);

}  // namespace lut_files
