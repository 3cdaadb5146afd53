/*
 * Chooses the EGL display for the process and checks X window ids against it. The constructor
 * tries X11 first and then the surfaceless platform. Both attempts go through open, which stores
 * the display and config only once every EGL step has succeeded, so a failed attempt leaves
 * nothing behind but its text in error_. The xcb connection made beside the X11 display is kept
 * for hasWindow, which asks the server about an id before a surface is made on it.
 */
#include "platform/EglDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Client extensions are asked for with EGL_NO_DISPLAY, so this works before any display exists. A
// null list counts as having no extensions.
bool hasClientExtension(const char* name) {
    const char* list = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (list == nullptr) {
        return false;
    }
    // The spaces on both sides make the search match whole names only: a list holding just a
    // longer name, such as EGL_EXT_platform_x11_more, does not count as EGL_EXT_platform_x11.
    std::string all = std::string(" ") + list + " ";
    return all.find(std::string(" ") + name + " ") != std::string::npos;
}

}  // namespace

EglDisplay& EglDisplay::instance() {
    // Kept for the life of the process: contexts may still be released during exit, and the driver
    // must stay loaded until then.
    static EglDisplay* display = new EglDisplay();
    return *display;
}

// Failure is not reported from here: platform_ then stays Unavailable and error_ holds a text,
// which is why callers check isValid first.
EglDisplay::EglDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    if (x11 != nullptr && x11[0] != '\0' && hasClientExtension("EGL_EXT_platform_x11")) {
        // EGL_DEFAULT_DISPLAY lets the driver open the X connection named by DISPLAY itself; ours goes
        // to the same server, read from the same value.
        const std::string name = x11;
        // xcb_connect hands back a connection object even when it cannot reach the server, so the
        // error state has to be asked for separately.
        xcb_connection_t* own = xcb_connect(name.c_str(), nullptr);
        // The connection is tested before open runs, so an unreachable server leads straight to
        // the surfaceless attempt. The config must support windows as well as pbuffers.
        if (own != nullptr && xcb_connection_has_error(own) == 0 &&
            open(EGL_PLATFORM_X11_EXT, EGL_DEFAULT_DISPLAY, EGL_WINDOW_BIT | EGL_PBUFFER_BIT)) {
            platform_ = Platform::X11;
            x11Name_ = name;
            x11_ = own;
            return;
        }
        // Reached when the connection failed and also when it worked but EGL did not. A connection
        // in the error state needs xcb_disconnect too, to release its memory.
        if (own != nullptr) {
            xcb_disconnect(own);
        }
    }
    if (hasClientExtension("EGL_MESA_platform_surfaceless") &&
        open(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, EGL_PBUFFER_BIT)) {
        platform_ = Platform::Surfaceless;
        return;
    }
    // A failing open sets its own text, so this general one is used only when neither attempt got
    // as far as open.
    if (error_.empty()) {
        error_ = "no EGL platform with OpenGL is available";
    }
}

EglDisplay::~EglDisplay() {
    if (display_ != EGL_NO_DISPLAY) {
        // A context that is still current outlives eglTerminate, so the calling thread lets go of
        // its context first.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglTerminate(display_);
    }
    if (x11_ != nullptr) {
        xcb_disconnect(x11_);
    }
}

bool EglDisplay::hasWindow(std::uintptr_t window) const {
    // X ids have 32 bits. Without the upper limit the cast below would cut a larger value down to
    // some other id, for example 0x100000005 to 5.
    if (x11_ == nullptr || window == 0 || window > UINT32_MAX) {
        return false;
    }
    // A window the server knows has a geometry; an unknown id gets an error reply. The connection
    // is xcb's, safe to use from any thread.
    const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(x11_, static_cast<xcb_drawable_t>(window));
    xcb_generic_error_t* error = nullptr;
    // Waits for the server's answer. xcb allocates both the reply and the error with malloc, so
    // they are released with free, which accepts null.
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(x11_, cookie, &error);
    const bool known = reply != nullptr && error == nullptr;
    std::free(reply);
    std::free(error);
    if (!known) {
        return false;
    }
    // A drawable that is no window (a pixmap) also has a geometry.
    const xcb_get_window_attributes_cookie_t attributes =
        xcb_get_window_attributes(x11_, static_cast<xcb_window_t>(window));
    // `error` can be reused without a reset: this point is reached only when the first request
    // left it null.
    xcb_get_window_attributes_reply_t* attributeReply = xcb_get_window_attributes_reply(x11_, attributes, &error);
    const bool isWindow = attributeReply != nullptr && error == nullptr;
    std::free(attributeReply);
    std::free(error);
    return isWindow;
}

// On failure display_ and config_ keep their old values and error_ names the step that failed, so
// the constructor can go on to another platform. On success the text of an earlier attempt is
// cleared.
bool EglDisplay::open(EGLenum platform, void* nativeDisplay, EGLint surfaceType) {
    EGLDisplay display = eglGetPlatformDisplayEXT(platform, nativeDisplay, nullptr);
    if (display == EGL_NO_DISPLAY) {
        error_ = std::string("eglGetPlatformDisplay: ") + errorText(eglGetError());
        return false;
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        error_ = std::string("eglInitialize: ") + errorText(eglGetError());
        return false;
    }
    // The bound API belongs to the calling thread, so this call does not bind OpenGL for other
    // threads. From here on each failure has to undo eglInitialize with eglTerminate.
    if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE) {
        // The error is read before eglTerminate, because eglGetError reports on the latest EGL
        // call of the thread.
        error_ = std::string("eglBindAPI: ") + errorText(eglGetError());
        eglTerminate(display);
        return false;
    }
    // The sizes are lower bounds: a config with more bits per channel also matches.
    const EGLint attribs[] = {EGL_SURFACE_TYPE, surfaceType, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                              EGL_RED_SIZE,     8,           EGL_GREEN_SIZE,      8,
                              EGL_BLUE_SIZE,    8,           EGL_ALPHA_SIZE,      8,
                              EGL_DEPTH_SIZE,   24,          EGL_STENCIL_SIZE,    8,
                              EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches and then reports a count of 0, so both
    // results are tested.
    if (eglChooseConfig(display, attribs, &config, 1, &count) != EGL_TRUE || count < 1) {
        error_ = "no EGL config with RGBA8, depth and stencil for OpenGL";
        eglTerminate(display);
        return false;
    }
    display_ = display;
    config_ = config;
    error_.clear();
    return true;
}

// Returns string literals, so the caller may keep the pointer and must not free it.
const char* EglDisplay::errorText(EGLint code) {
    switch (code) {
        case EGL_SUCCESS:
            return "EGL_SUCCESS";
        case EGL_NOT_INITIALIZED:
            return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS:
            return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC:
            return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE:
            return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONTEXT:
            return "EGL_BAD_CONTEXT";
        case EGL_BAD_CONFIG:
            return "EGL_BAD_CONFIG";
        case EGL_BAD_CURRENT_SURFACE:
            return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY:
            return "EGL_BAD_DISPLAY";
        case EGL_BAD_SURFACE:
            return "EGL_BAD_SURFACE";
        case EGL_BAD_MATCH:
            return "EGL_BAD_MATCH";
        case EGL_BAD_PARAMETER:
            return "EGL_BAD_PARAMETER";
        case EGL_BAD_NATIVE_PIXMAP:
            return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW:
            return "EGL_BAD_NATIVE_WINDOW";
        case EGL_CONTEXT_LOST:
            return "EGL_CONTEXT_LOST";
        default:
            return "unknown EGL error";
    }
}
