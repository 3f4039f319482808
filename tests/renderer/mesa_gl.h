// Mesa's off-screen OpenGL as an independent peer of the renderer: loaded
// privately with dlopen (RTLD_LOCAL) so that its C gl names and the
// renderer's own live side by side, drawing into an RGB565 frame with a
// 16-bit depth buffer, rows from the top. Two call adaptors with the same
// methods, one per implementation, let a scene be written once as a template
// and given to both.
#pragma once

#include "renderer/gl.h"

#include <dlfcn.h>

#include <cstdint>
#include <type_traits>
#include <vector>

// Owns the library handle, one context drawing into pixels_, and a public pointer for each gl
// entry point a scene uses. Every pointer stays null unless the constructor found it, and ready()
// is true only when all were found, so callers check ready() before using any of them.
class MesaGl {
public:
    // pixels_ holds width * height pixels (the product taken in size_t) and must keep its size and
    // address while the context draws into it.
    MesaGl(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {
        for (const char* name : {"libOSMesa.so.8", "libOSMesa.so.6", "libOSMesa.so"}) {
            handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
            if (handle_) break;
        }
        if (!handle_) return;
        auto create = symbol<void* (*)(unsigned, int, int, int, void*)>("OSMesaCreateContextExt");
        auto makeCurrent = symbol<unsigned char (*)(void*, void*, unsigned, int, int)>("OSMesaMakeCurrent");
        auto pixelStore = symbol<void (*)(int, int)>("OSMesaPixelStore");
        // Kept as members because depth() and the destructor need them after construction.
        getDepth_ = symbol<unsigned char (*)(void*, int*, int*, int*, void**)>("OSMesaGetDepthBuffer");
        destroy_ = symbol<void (*)(void*)>("OSMesaDestroyContext");
        if (!create || !makeCurrent || !pixelStore || !getDepth_ || !destroy_) return;
        // 16 depth bits, no stencil or accumulation buffer, and no context to share lists with.
        context_ = create(0x5 /* RGB 565 */, 16, 0, 0, nullptr);
        // The width and height given here must match pixels_, because the library writes straight
        // into it.
        if (!context_ || !makeCurrent(context_, pixels_.data(), 0x8363 /* unsigned short 5 6 5 */, width, height))
            return;
        // Setting this to 0 makes row 0 of pixels_ the top row.
        pixelStore(0x11 /* y up */, 0);
        bool all = true;
        // Deduces the pointer type from the member passed by reference and clears all on a miss;
        // every lookup still runs, so one missing name does not stop the rest from being filled.
        auto get = [&](auto& f, const char* name) {
            f = symbol<std::remove_reference_t<decltype(f)>>(name);
            all = all && f != nullptr;
        };
        get(Viewport, "glViewport");
        get(MatrixMode, "glMatrixMode");
        get(LoadIdentity, "glLoadIdentity");
        get(Ortho, "glOrtho");
        get(Frustum, "glFrustum");
        get(ClearColor, "glClearColor");
        get(ClearDepth, "glClearDepth");
        get(Clear, "glClear");
        get(Enable, "glEnable");
        get(Disable, "glDisable");
        get(DepthFunc, "glDepthFunc");
        get(ShadeModel, "glShadeModel");
        get(CullFace, "glCullFace");
        get(FrontFace, "glFrontFace");
        get(PolygonMode, "glPolygonMode");
        get(Begin, "glBegin");
        get(End, "glEnd");
        get(Vertex3f, "glVertex3f");
        get(Vertex4f, "glVertex4f");
        get(Color3f, "glColor3f");
        get(TexCoord2f, "glTexCoord2f");
        get(GenLists, "glGenLists");
        get(NewList, "glNewList");
        get(EndList, "glEndList");
        get(CallList, "glCallList");
        get(BindTexture, "glBindTexture");
        get(TexImage2D, "glTexImage2D");
        get(TexParameteri, "glTexParameteri");
        get(TexEnvi, "glTexEnvi");
        get(Finish, "glFinish");
        get(Translatef, "glTranslatef");
        get(Normal3f, "glNormal3f");
        get(Lightfv, "glLightfv");
        get(Lightf, "glLightf");
        get(Materialfv, "glMaterialfv");
        get(Materialf, "glMaterialf");
        get(LightModelfv, "glLightModelfv");
        get(LightModeli, "glLightModeli");
        get(ColorMaterial, "glColorMaterial");
        get(PushMatrix, "glPushMatrix");
        get(PopMatrix, "glPopMatrix");
        get(MultMatrixf, "glMultMatrixf");
        get(LoadMatrixf, "glLoadMatrixf");
        get(Rotatef, "glRotatef");
        get(Scalef, "glScalef");
        get(GetFloatv, "glGetFloatv");
        get(GetIntegerv, "glGetIntegerv");
        // A single missing entry point leaves the whole object not ready; there is no partial
        // mode.
        ready_ = all;
    }

    // The library stays loaded: its own allocations outlive the context,
    // and the leak checker can only name their module while it is mapped.
    ~MesaGl() {
        if (context_) destroy_(context_);
    }

    bool ready() const { return ready_; }
    // One RGB565 value per pixel, rows from the top; call finish() on the Mesa adaptor first so
    // all drawing has reached the buffer.
    const std::vector<uint16_t>& pixels() const { return pixels_; }
    // Depth entries, rows from the top like the pixels; 0 is nearest.
    std::vector<uint16_t> depth() const {
        // Returns a zero-filled buffer if the library cannot report its depth buffer or its
        // entries are not 2 bytes wide.
        int w = 0, h = 0, bytes = 0;
        void* d = nullptr;
        std::vector<uint16_t> out(size_t(width_) * height_);
        if (!getDepth_(context_, &w, &h, &bytes, &d) || bytes != 2) return out;
        auto* rows = static_cast<const uint16_t*>(d);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) out[size_t(y) * width_ + x] = rows[size_t(height_ - 1 - y) * w + x];
        return out;
    }

    // Entry points keep the library's own signatures, with enums as unsigned and ortho, frustum
    // and clear depth as doubles, so callers convert.
    void (*Viewport)(int, int, int, int) = nullptr;
    void (*MatrixMode)(unsigned) = nullptr;
    void (*LoadIdentity)() = nullptr;
    void (*Ortho)(double, double, double, double, double, double) = nullptr;
    void (*Frustum)(double, double, double, double, double, double) = nullptr;
    void (*ClearColor)(float, float, float, float) = nullptr;
    void (*ClearDepth)(double) = nullptr;
    void (*Clear)(unsigned) = nullptr;
    void (*Enable)(unsigned) = nullptr;
    void (*Disable)(unsigned) = nullptr;
    void (*DepthFunc)(unsigned) = nullptr;
    void (*ShadeModel)(unsigned) = nullptr;
    void (*CullFace)(unsigned) = nullptr;
    void (*FrontFace)(unsigned) = nullptr;
    void (*PolygonMode)(unsigned, unsigned) = nullptr;
    void (*Begin)(unsigned) = nullptr;
    void (*End)() = nullptr;
    void (*Vertex3f)(float, float, float) = nullptr;
    void (*Vertex4f)(float, float, float, float) = nullptr;
    void (*Color3f)(float, float, float) = nullptr;
    void (*TexCoord2f)(float, float) = nullptr;
    // Returns the first of n consecutive list names.
    unsigned (*GenLists)(int) = nullptr;
    void (*NewList)(unsigned, unsigned) = nullptr;
    void (*EndList)() = nullptr;
    void (*CallList)(unsigned) = nullptr;
    void (*BindTexture)(unsigned, unsigned) = nullptr;
    void (*TexImage2D)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*) = nullptr;
    void (*TexParameteri)(unsigned, unsigned, int) = nullptr;
    void (*TexEnvi)(unsigned, unsigned, int) = nullptr;
    void (*Finish)() = nullptr;
    void (*Translatef)(float, float, float) = nullptr;
    void (*Normal3f)(float, float, float) = nullptr;
    void (*Lightfv)(unsigned, unsigned, const float*) = nullptr;
    void (*Lightf)(unsigned, unsigned, float) = nullptr;
    void (*Materialfv)(unsigned, unsigned, const float*) = nullptr;
    void (*Materialf)(unsigned, unsigned, float) = nullptr;
    void (*LightModelfv)(unsigned, const float*) = nullptr;
    void (*LightModeli)(unsigned, int) = nullptr;
    void (*ColorMaterial)(unsigned, unsigned) = nullptr;
    void (*PushMatrix)() = nullptr;
    void (*PopMatrix)() = nullptr;
    void (*MultMatrixf)(const float*) = nullptr;
    void (*LoadMatrixf)(const float*) = nullptr;
    void (*Rotatef)(float, float, float, float) = nullptr;
    void (*Scalef)(float, float, float) = nullptr;
    void (*GetFloatv)(unsigned, float*) = nullptr;
    void (*GetIntegerv)(unsigned, int*) = nullptr;

private:
    template <typename F>
    F symbol(const char* name) {
        // Gives null for a missing name; the constructor counts that as not ready.
        return reinterpret_cast<F>(dlsym(handle_, name));
    }

    int width_, height_;
    std::vector<uint16_t> pixels_;
    bool ready_ = false;
    void* handle_ = nullptr;
    void* context_ = nullptr;
    unsigned char (*getDepth_)(void*, int*, int*, int*, void**) = nullptr;
    void (*destroy_)(void*) = nullptr;
};

// RGB565 pixels as the RGB bytes the adaptors' texture() takes, each
// channel widened by repeating its top bits, so a full channel is 255.
inline std::vector<uint8_t> rgbFromRgb565(const uint16_t* pixels, size_t count) {
    // Red takes the top 5 bits, green the middle 6 and blue the low 5; a full red of 31 widens to
    // 31 << 3 | 31 >> 2 = 248 | 7 = 255, a full green of 63 to 252 | 3 = 255, and 0 stays 0.
    std::vector<uint8_t> rgb;
    rgb.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i], r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        rgb.push_back(static_cast<uint8_t>(r << 3 | r >> 2));
        rgb.push_back(static_cast<uint8_t>(g << 2 | g >> 4));
        rgb.push_back(static_cast<uint8_t>(b << 3 | b >> 2));
    }
    return rgb;
}

// The renderer's calls, in the adaptor form scenes are written against.
struct OursCalls {
    // Depth testing as the renderer has it: nearer (or equal) wins, the
    // clear makes every stored depth the farthest.
    void depthTest() const { glEnable(GL_DEPTH_TEST); }
    void viewport(int x, int y, int w, int h) const { glViewport(x, y, w, h); }
    void matrixMode(int m) const { glMatrixMode(m); }
    void loadIdentity() const { glLoadIdentity(); }
    void ortho(float l, float r, float b, float t, float n, float f) const { glOrtho(l, r, b, t, n, f); }
    void frustum(float l, float r, float b, float t, float n, float f) const { glFrustum(l, r, b, t, n, f); }
    // Alpha is always 1 in both adaptors.
    void clearColor(float r, float g, float b) const { glClearColor(r, g, b, 1); }
    void clear(int mask) const { glClear(mask); }
    void enable(int cap) const { glEnable(cap); }
    void disable(int cap) const { glDisable(cap); }
    void shadeModel(int m) const { glShadeModel(m); }
    void cullFace(int m) const { glCullFace(m); }
    void frontFace(int m) const { glFrontFace(m); }
    void polygonMode(int face, int mode) const { glPolygonMode(face, mode); }
    void begin(int m) const { glBegin(m); }
    void end() const { glEnd(); }
    void vertex(float x, float y, float z) const { glVertex3f(x, y, z); }
    void vertex(float x, float y, float z, float w) const { glVertex4f(x, y, z, w); }
    void color(float r, float g, float b) const { glColor3f(r, g, b); }
    void texCoord(float s, float t) const { glTexCoord2f(s, t); }
    // The result is cast to unsigned so both adaptors return the same type; callList casts back to
    // int for the renderer's signature.
    unsigned genLists(int n) const { return static_cast<unsigned>(glGenLists(n)); }
    void newList(unsigned l) const { glNewList(l, GL_COMPILE); }
    void endList() const { glEndList(); }
    void callList(unsigned l) const { glCallList(static_cast<int>(l)); }
    // A 256 x 256 RGB image as texture 1, sampled nearest.
    void texture(const uint8_t* rgb) const {
        glBindTexture(GL_TEXTURE_2D, 1);
        // Internal format 3 means three components; no filter is set here, while Mesa's adaptor
        // sets its filters to nearest before uploading.
        glTexImage2D(GL_TEXTURE_2D, 0, 3, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    }
    // Does nothing here; the Mesa adaptor calls glFinish instead.
    void finish() const {}
    void translate(float x, float y, float z) const { glTranslatef(x, y, z); }
    void normal(float x, float y, float z) const { glNormal3f(x, y, z); }
    void light(int l, int pname, const float* v) const { glLightfv(l, pname, v); }
    void light(int l, int pname, float v) const { glLightf(l, pname, v); }
    void material(int face, int pname, const float* v) const { glMaterialfv(face, pname, v); }
    void material(int face, int pname, float v) const { glMaterialf(face, pname, v); }
    void lightModel(int pname, const float* v) const { glLightModelfv(pname, v); }
    void lightModel(int pname, int v) const { glLightModeli(pname, v); }
    void colorMaterial(int face, int mode) const { glColorMaterial(face, mode); }
};

// Same methods as OursCalls, forwarded through a MesaGl that must be ready and outlive the
// adaptor; int enums become unsigned.
struct MesaCalls {
    MesaGl* m;
    // Less-or-equal comparison and a clear depth of 1.0 are set explicitly to match the rule
    // stated on OursCalls::depthTest.
    void depthTest() const {
        m->Enable(GL_DEPTH_TEST);
        m->DepthFunc(0x0203 /* less or equal */);
        m->ClearDepth(1.0);
    }
    void viewport(int x, int y, int w, int h) const { m->Viewport(x, y, w, h); }
    void matrixMode(int mode) const { m->MatrixMode(unsigned(mode)); }
    void loadIdentity() const { m->LoadIdentity(); }
    void ortho(float l, float r, float b, float t, float n, float f) const { m->Ortho(l, r, b, t, n, f); }
    void frustum(float l, float r, float b, float t, float n, float f) const { m->Frustum(l, r, b, t, n, f); }
    void clearColor(float r, float g, float b) const { m->ClearColor(r, g, b, 1); }
    void clear(int mask) const { m->Clear(unsigned(mask)); }
    void enable(int cap) const { m->Enable(unsigned(cap)); }
    void disable(int cap) const { m->Disable(unsigned(cap)); }
    void shadeModel(int mode) const { m->ShadeModel(unsigned(mode)); }
    void cullFace(int mode) const { m->CullFace(unsigned(mode)); }
    void frontFace(int mode) const { m->FrontFace(unsigned(mode)); }
    void polygonMode(int face, int mode) const { m->PolygonMode(unsigned(face), unsigned(mode)); }
    void begin(int mode) const { m->Begin(unsigned(mode)); }
    void end() const { m->End(); }
    void vertex(float x, float y, float z) const { m->Vertex3f(x, y, z); }
    void vertex(float x, float y, float z, float w) const { m->Vertex4f(x, y, z, w); }
    void color(float r, float g, float b) const { m->Color3f(r, g, b); }
    void texCoord(float s, float t) const { m->TexCoord2f(s, t); }
    unsigned genLists(int n) const { return m->GenLists(n); }
    // Lists are always compiled, not run while recording, as in OursCalls.
    void newList(unsigned l) const { m->NewList(l, GL_COMPILE); }
    void endList() const { m->EndList(); }
    void callList(unsigned l) const { m->CallList(l); }
    void texture(const uint8_t* rgb) const {
        m->BindTexture(GL_TEXTURE_2D, 1);
        // Both filters are set to nearest before the upload, so Mesa samples nearest as
        // OursCalls::texture describes.
        m->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        m->TexParameteri(GL_TEXTURE_2D, 0x2800 /* mag filter */, GL_NEAREST);
        m->TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    }
    // Waits for Mesa to finish drawing, so pixels() and depth() reflect every call made so far.
    void finish() const { m->Finish(); }
    void translate(float x, float y, float z) const { m->Translatef(x, y, z); }
    void normal(float x, float y, float z) const { m->Normal3f(x, y, z); }
    void light(int l, int pname, const float* v) const { m->Lightfv(unsigned(l), unsigned(pname), v); }
    void light(int l, int pname, float v) const { m->Lightf(unsigned(l), unsigned(pname), v); }
    void material(int face, int pname, const float* v) const { m->Materialfv(unsigned(face), unsigned(pname), v); }
    void material(int face, int pname, float v) const { m->Materialf(unsigned(face), unsigned(pname), v); }
    void lightModel(int pname, const float* v) const { m->LightModelfv(unsigned(pname), v); }
    void lightModel(int pname, int v) const { m->LightModeli(unsigned(pname), v); }
    void colorMaterial(int face, int mode) const { m->ColorMaterial(unsigned(face), unsigned(mode)); }
};
