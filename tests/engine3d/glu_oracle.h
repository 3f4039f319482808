// Debian's GL utility library as an independent peer of the camera and the
// point projections, over the Mesa context of tests/renderer/mesa_gl.h.
// The utility library's matrix calls go through the system GL dispatch,
// which reaches Mesa only once Mesa's names are global: the constructor
// promotes the already loaded off-screen library before it loads the
// utility library (create the MesaGl first).
#pragma once

#include <dlfcn.h>

#include <initializer_list>

class GluOracle {
public:
    GluOracle() {
        bool promoted = false;
        for (const char* name : {"libOSMesa.so.8", "libOSMesa.so.6", "libOSMesa.so"})
            if (dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_GLOBAL)) {
                promoted = true;
                break;
            }
        if (!promoted) return;
        for (const char* name : {"libGLU.so.1", "libGLU.so"}) {
            handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (handle_) break;
        }
        if (!handle_) return;
        LookAt = symbol<void (*)(double, double, double, double, double, double, double, double, double)>(
            "gluLookAt");
        Perspective = symbol<void (*)(double, double, double, double)>("gluPerspective");
        Project = symbol<int (*)(double, double, double, const double*, const double*, const int*, double*, double*,
                                 double*)>("gluProject");
        UnProject = symbol<int (*)(double, double, double, const double*, const double*, const int*, double*,
                                   double*, double*)>("gluUnProject");
        ready_ = LookAt && Perspective && Project && UnProject;
    }
    // Both libraries stay loaded (their allocations outlive the tests).

    bool ready() const { return ready_; }

    void (*LookAt)(double, double, double, double, double, double, double, double, double) = nullptr;
    void (*Perspective)(double fovy, double aspect, double zNear, double zFar) = nullptr;
    // Column-order matrices, viewport x, y, w, h; 1 on success.
    int (*Project)(double, double, double, const double*, const double*, const int*, double*, double*,
                   double*) = nullptr;
    int (*UnProject)(double, double, double, const double*, const double*, const int*, double*, double*,
                     double*) = nullptr;

private:
    template <typename F>
    F symbol(const char* name) {
        return reinterpret_cast<F>(dlsym(handle_, name));
    }

    bool ready_ = false;
    void* handle_ = nullptr;
};
