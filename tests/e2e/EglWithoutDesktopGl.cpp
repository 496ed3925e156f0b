// A display driver's EGL that has OpenGL ES but no desktop OpenGL, as some machines have: it offers
// no configuration that draws with desktop OpenGL and will not bind that interface. Everything else
// is the system's own EGL, which this library is linked to. SDL loads it in place of the system's
// when SDL_VIDEO_EGL_DRIVER names it.
// It stays loaded (linked so) and never ends a display: the system's EGL, ended and unloaded with
// its display driver, leaves blocks behind that the leak checker of a sanitized player would count
// as the player's.
#include <dlfcn.h>

#include <EGL/egl.h>

namespace {

template <typename F>
F Next(const char* lpName)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, lpName));
}

}  // namespace

extern "C" EGLBoolean eglChooseConfig(EGLDisplay display, const EGLint* lpAttributes, EGLConfig* lpConfigs,
                                      EGLint nRoom, EGLint* lpFound)
{
    for (const EGLint* p = lpAttributes; p != nullptr && *p != EGL_NONE; p += 2) {
        if (p[0] == EGL_RENDERABLE_TYPE && (p[1] & EGL_OPENGL_BIT) != 0) {
            *lpFound = 0;
            return EGL_TRUE;
        }
    }
    using ChooseConfig = EGLBoolean (*)(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*);
    static const auto lpfnNext = Next<ChooseConfig>("eglChooseConfig");
    return lpfnNext(display, lpAttributes, lpConfigs, nRoom, lpFound);
}

extern "C" EGLBoolean eglBindAPI(EGLenum api)
{
    if (api == EGL_OPENGL_API) return EGL_FALSE;
    static const auto lpfnNext = Next<EGLBoolean (*)(EGLenum)>("eglBindAPI");
    return lpfnNext(api);
}

extern "C" EGLBoolean eglTerminate(EGLDisplay)   // ends nothing, as above
{
    return EGL_TRUE;
}
