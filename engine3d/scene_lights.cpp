/*
 * Sets the renderer's lights and fog from packed colours and plain numbers. setLight either
 * records the shading-light flags (negative ids) or drives one of eight fixed-function lights,
 * keeping lightMask in step so that lighting goes off with its last light. setLightAtCamera feeds
 * it a directional light from the eye. setFog turns the result of fogSettingsFor into renderer
 * calls.
 */
#include "engine3d/scene_lights.h"

#include "engine3d/normal_table.h"
#include "engine3d/scene_state.h"
#include "renderer/gl.h"

namespace {

// Fog names the renderer accepts and ignores, so its constants leave them out.
constexpr int GL_FOG_DENSITY = 0x0B62;
constexpr int GL_FOG_START = 0x0B63;
constexpr int GL_FOG_END = 0x0B64;
constexpr int GL_FOG_MODE = 0x0B65;
constexpr int GL_FOG_COLOR = 0x0B66;
constexpr int GL_EXP = 0x0800;

constexpr uint32_t LIGHT_MARK_COLOUR = 0x80C8FFu;
constexpr float LIGHT_MARK_SIZE = 40.0f;
constexpr uint32_t SPOT_MARK_COLOUR = 0x6CAAE1u;
constexpr float SPOT_MARK_WIDTH = 3.0f;
constexpr float SPOT_MARK_LENGTH = 500.0f;

void lightVector(int light, int pname, const float v[3], float w) {
    const float value[4] = {v[0], v[1], v[2], w};
    glLightfv(light, pname, value);
}

}  // namespace

FogSettings fogSettingsFor(uint32_t colour, int32_t exponential, float a, float b, float fogStart, float fogEnd) {
    FogSettings f{};
    // The off colour returns the zeroed settings, whose on is false, so setFog disables fog.
    if (colour == FOG_OFF_COLOUR) return f;
    f.on = true;
    if (exponential != 0) {
        f.mode = GL_EXP;
        f.density = a;
    } else {
        f.mode = GL_LINEAR;
        // Linear fog given 0 and 0 takes the stored fogStart and fogEnd instead; any other pair is
        // used as it stands.
        const bool setupRange = a == 0 && b == 0;
        f.start = setupRange ? fogStart : a;
        f.end = setupRange ? fogEnd : b;
    }
    lightColour(colour, 0.0f, f.colour);
    return f;
}

void lightColour(uint32_t colour, float alpha, float out[4]) {
    // Red is the lowest byte: 0x0000FF gives {1, 0, 0, alpha}.
    out[0] = static_cast<float>(colour & 0xFFu) / 255.0f;
    out[1] = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    out[2] = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
    out[3] = alpha;
}

float spotCutoff(float cutoff) {
    // 180 passes through, NaN and negatives give 0, and values above 90 give 90; for example, 120
    // becomes 90 and -5 becomes 0.
    if (cutoff == 180.0f) return cutoff;
    if (!(cutoff >= 0.0f)) return 0.0f;
    return cutoff > 90.0f ? 90.0f : cutoff;
}

void Vantrel3D::setLight(int32_t id, uint32_t colour, float px, float py, float pz, float dx, float dy, float dz,
                         float cutoff, int32_t debug) {
    if (id < 0) {
        // The shading light: its position, colour and the rest play no part.
        shadingOn = cutoff != 0 ? 1 : 0;
        // Id -1 gives mode 1, -3 gives mode 3, and any other negative id gives mode 2. Only -3
        // also copies the on flag into frameFlag, and a cutoff of 0 turns shading off.
        shadingMode = id == -1 ? 1 : id == -3 ? 3 : 2;
        if (id == -3) frameFlag = shadingOn;
        return;
    }
    // Ids wrap onto the eight lights, so ids 9 and 1 drive the same light.
    const int32_t l = id % 8;
    const int light = GL_LIGHT0 + l;
    const uint8_t bit = static_cast<uint8_t>(1u << l);
    if (cutoff == 0) {
        glDisable(light);
        lightMask = static_cast<uint8_t>(lightMask & ~bit);
        if (lightMask == 0) glDisable(GL_LIGHTING);
        return;
    }
    glEnable(GL_LIGHTING);
    glEnable(light);
    lightMask = static_cast<uint8_t>(lightMask | bit);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    float rgba[4];
    lightColour(colour, 1.0f, rgba);
    const float black[4] = {0, 0, 0, 1};
    const float p[3] = {px, py, pz};
    float d[3] = {dx, dy, dz};
    const bool allZero = px == 0 && py == 0 && pz == 0 && dx == 0 && dy == 0 && dz == 0;
    // A spot needs some non-zero coordinate and a cutoff of 90 or less. A cutoff above 90 other
    // than 180 makes a point light that shines in every direction.
    const bool spot = !allZero && cutoff != 180.0f && !(cutoff > 90.0f);
    if (allZero) {
        // With every coordinate zero, the light is directional (w 0) from +z and has no specular.
        const float fromFront[3] = {0, 0, 1};
        lightVector(light, GL_POSITION, fromFront, 0);
        glLightfv(light, GL_DIFFUSE, rgba);
        glLightfv(light, GL_SPECULAR, black);
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    } else if (cutoff == 180.0f) {
        // Directional: the light shines along d, so it comes from -d.
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        float v[3] = {-dx, -dy, -dz};
        normaliseDirection(v);
        lightVector(light, GL_POSITION, v, 0);
        glLightfv(light, GL_DIFFUSE, rgba);
        glLightfv(light, GL_SPECULAR, black);
    } else if (!spot) {
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
        lightVector(light, GL_POSITION, p, 1);
        glLightfv(light, GL_DIFFUSE, rgba);
        glLightfv(light, GL_SPECULAR, rgba);
    } else {
        // Negative cutoffs and NaN land here too; the renderer refuses them.
        glLightf(light, GL_SPOT_CUTOFF, spotCutoff(cutoff));
        normaliseDirection(d);
        lightVector(light, GL_POSITION, p, 1);
        lightVector(light, GL_SPOT_DIRECTION, d, 0);
        glLightfv(light, GL_DIFFUSE, rgba);
        glLightfv(light, GL_SPECULAR, rgba);
    }
    glPopMatrix();

    // The marks need a position, so the all-zero light gets none. The spot line runs 500 units
    // along the normalised d.
    if (debug == 0 || allZero) return;
    drawPoint3d(p, LIGHT_MARK_COLOUR, LIGHT_MARK_SIZE);
    if (spot) {
        const float q[3] = {px + SPOT_MARK_LENGTH * d[0], py + SPOT_MARK_LENGTH * d[1], pz + SPOT_MARK_LENGTH * d[2]};
        drawLine3d(p, q, SPOT_MARK_COLOUR, SPOT_MARK_WIDTH);
    }
}

void Vantrel3D::setLightAtCamera(int32_t id, uint32_t colour) {
    // Passing -eye as the direction puts the directional light on the camera's side. An eye at the
    // origin falls to the all-zero case instead.
    setLight(id, colour, eye[0], eye[1], eye[2], -eye[0], -eye[1], -eye[2], 180.0f, 0);
}

void Vantrel3D::setFog(uint32_t colour, int32_t exponential, float a, float b) {
    const FogSettings f = fogSettingsFor(colour, exponential, a, b, fogStart, fogEnd);
    if (!f.on) {
        glDisable(GL_FOG);
        return;
    }
    glEnable(GL_FOG);
    glFogf(GL_FOG_MODE, static_cast<float>(f.mode));
    if (f.mode == GL_EXP) {
        glFogf(GL_FOG_DENSITY, f.density);
    } else {
        glFogf(GL_FOG_START, f.start);
        glFogf(GL_FOG_END, f.end);
    }
    glFogfv(GL_FOG_COLOR, f.colour);
}
