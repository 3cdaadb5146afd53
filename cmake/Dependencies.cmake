# External packages, all from Debian 12 (scripts/install-deps installs them).

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# rapidjson is header-only
find_path(RAPIDJSON_INCLUDE_DIR rapidjson/document.h REQUIRED)
add_library(fw_rapidjson INTERFACE)
target_include_directories(fw_rapidjson SYSTEM INTERFACE ${RAPIDJSON_INCLUDE_DIR})
target_compile_definitions(fw_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)

find_package(OpenSSL REQUIRED)

pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET
    libavformat libavcodec libavutil libswscale libswresample libavfilter)

pkg_check_modules(EPOXY IMPORTED_TARGET epoxy)
pkg_check_modules(EGL IMPORTED_TARGET egl)
# The EGL display's own look at the X server it draws on (windows handed over are checked there).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(SOUNDTOUCH IMPORTED_TARGET soundtouch)
pkg_check_modules(SPEEXDSP IMPORTED_TARGET speexdsp)
pkg_check_modules(BS2B IMPORTED_TARGET libbs2b)
pkg_check_modules(AUBIO REQUIRED IMPORTED_TARGET aubio)
find_package(glm REQUIRED)

if(FW_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# Subtitles: character-set guessing, ASS/SSA parsing, text formatting, PNG output of frames.
pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
pkg_check_modules(LIBASS REQUIRED IMPORTED_TARGET libass)
find_package(fmt REQUIRED)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
# HEIC pictures: container parsing, grid assembly and HEVC decoding of still images.
pkg_check_modules(LIBHEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3)
# Local fonts: fontconfig reads and matches them, FreeType opens their faces.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# Titles of right-to-left and joined scripts: the Unicode bidirectional algorithm orders a line's runs,
# the shaper gives each run its glyphs and their positions.
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
# Where a title's lines may break (Unicode line breaking) and its grapheme clusters: ICU's break
# iterators.
pkg_check_modules(ICU_UC REQUIRED IMPORTED_TARGET icu-uc)
# The media information window's report of a file's streams.
pkg_check_modules(MEDIAINFO REQUIRED IMPORTED_TARGET libmediainfo)

# Colour management of the LUT filter.
pkg_check_modules(OCIO REQUIRED IMPORTED_TARGET OpenColorIO)
# Audio output of the previews: RtAudio over ALSA or PulseAudio.
pkg_check_modules(RTAUDIO REQUIRED IMPORTED_TARGET rtaudio)
