#include "renderer/shade_vertex.h"

#include "renderer/light.h"

namespace {

constexpr sll SPOT_CUTOFF_NONE = 180 * FIXED_ONE;
constexpr int32_t SPECULAR_TABLE_LAST = SPECULAR_TABLE_ENTRIES - 1;

// Products floored one by one and added in x, y, z order.
sll dot(const FixedVector3& a, const FixedVector3& b) {
    return fixedAdd(fixedAdd(fixedMul(a.x, b.x), fixedMul(a.y, b.y)), fixedMul(a.z, b.z));
}

sll channel(const FixedVector4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

sll clampUnit(sll v) { return v < 0 ? 0 : v > FIXED_ONE ? FIXED_ONE : v; }

// The index of a cosine in a specular table. A cosine of 1.0 or more takes
// the last entry; deciding that before the product keeps a huge cosine
// (a long normal near the light) from wrapping round to a negative index.
int32_t specularIndex(sll cosine) {
    if (cosine >= FIXED_ONE) return SPECULAR_TABLE_LAST;
    return fixedHighWord(fixedShl(cosine, 10));  // the product by 1024.0, exact
}

// Whether light x material specular is zero in every channel, so that no
// table entry can change the colour.
bool specularIsBlack(const LightSource& l, const MaterialState& m) {
    for (int k = 0; k < 3; ++k)
        if (channel(l.specular, k) != 0 && channel(m.specular, k) != 0) return false;
    return true;
}

// Square roots and reciprocals that often repeat from vertex to vertex,
// remembered per light: for a directional light seen from infinitely far
// the half vector is the same at every vertex, and without linear and
// quadratic attenuation so is the attenuation's divisor. Their Newton steps
// are the dearest part of lighting a vertex. Main thread only, like the
// whole renderer. Each entry starts with the functions' values at 0, so it
// never holds anything they would not give.
struct HalfVectorLength {
    sll squared = 0;
    sll length = fixedSqrt(0);
    sll inverse = fixedReciprocal(0);
};

struct Remembered {
    HalfVectorLength halfVector;
    sll divisor = 0;
    sll attenuation = fixedReciprocal(0);
};

Remembered& remembered(int light) {
    static Remembered perLight[MAX_LIGHTS];
    return perLight[light];
}

const HalfVectorLength& halfVectorLength(int light, sll squared) {
    HalfVectorLength& h = remembered(light).halfVector;
    if (h.squared != squared) {
        h.squared = squared;
        h.length = fixedSqrt(squared);
        h.inverse = fixedReciprocal(h.length);
    }
    return h;
}

sll attenuationOf(int light, sll divisor) {
    Remembered& r = remembered(light);
    if (r.divisor != divisor) {
        r.divisor = divisor;
        r.attenuation = fixedReciprocal(divisor);
    }
    return r.attenuation;
}

// What one vertex's lights share: the material's table (looked up once,
// when a light first needs it) and the normalised direction to the viewer.
struct VertexShading {
    GLContext* c;
    const MaterialState& material;
    const FixedVector3 eye;
    SpecularTable* table = nullptr;
    bool tableKnown = false;
    FixedVector3 view{};
    bool viewKnown = false;

    const SpecularTable* specularTable() {
        if (!tableKnown) {
            table = getSpecularTable(c, material.table_key, material.shininess);
            tableKnown = true;
        }
        return table;
    }

    const FixedVector3& viewDirection() {
        if (!viewKnown) {
            view = eye;
            vectorNormalize(&view);
            viewKnown = true;
        }
        return view;
    }
};

// Adds light l's share to colour (r, g, b) for normal n.
void addLight(VertexShading& shading, const LightSource& l, const FixedVector3& n, sll colour[3]) {
    const MaterialState& m = shading.material;
    const bool twoSide = shading.c->model_two_side != 0;
    const int lightIndex = int(&l - shading.c->light_sources);
    sll lit[3];
    for (int k = 0; k < 3; ++k) lit[k] = fixedMul(channel(l.ambient, k), channel(m.ambient, k));

    FixedVector3 d;
    sll att = FIXED_ONE;
    if (l.position.w == 0) {
        // A directional light: its unit direction, whatever length the
        // position was given with.
        d = l.normalised_position;
    } else {
        const FixedVector3& e = shading.eye;
        d = vector3Make(fixedSub(l.position.x, e.x), fixedSub(l.position.y, e.y), fixedSub(l.position.z, e.z));
        sll distance = fixedSqrt(dot(d, d));
        if (distance > LIGHT_NEAR_DISTANCE) {
            sll inverse = fixedReciprocal(distance);
            d = vector3Make(fixedMul(d.x, inverse), fixedMul(d.y, inverse), fixedMul(d.z, inverse));
        }
        // constant + distance x (linear + distance x quadratic)
        sll far = fixedMul(distance, fixedAdd(l.attenuation[1], fixedMul(distance, l.attenuation[2])));
        att = attenuationOf(lightIndex, fixedAdd(l.attenuation[0], far));
    }

    sll diffuse = dot(d, n);
    if (twoSide && diffuse < 0) diffuse = fixedNeg(diffuse);
    if (diffuse > 0) {
        for (int k = 0; k < 3; ++k)
            lit[k] = fixedAdd(lit[k], fixedMul(fixedMul(diffuse, channel(l.diffuse, k)), channel(m.diffuse, k)));

        if (l.spot_cutoff != SPOT_CUTOFF_NONE) {
            sll spot = fixedNeg(dot(d, l.normalised_spot_direction));
            if (twoSide && spot < 0) spot = fixedNeg(spot);
            if (spot < l.spot_cutoff_cosine) return;  // outside the cone: not even the ambient part
            if (l.spot_exponent > 0) att = fixedMul(att, fixedPow(spot, l.spot_exponent));
        }

        FixedVector3 s;
        if (!shading.c->model_local_viewer) {
            s = vector3Make(d.x, d.y, fixedAdd(d.z, FIXED_ONE));
        } else {
            const FixedVector3& v = shading.viewDirection();
            s = vector3Make(fixedSub(d.x, v.x), fixedSub(d.y, v.y), fixedSub(d.z, v.z));
        }
        sll cosine = dot(n, s);
        if (twoSide && cosine < 0) cosine = fixedNeg(cosine);
        if (cosine > 0) {
            const SpecularTable* table = shading.specularTable();
            if (table && !specularIsBlack(l, m)) {
                const HalfVectorLength& h = halfVectorLength(lightIndex, dot(s, s));
                if (h.length > LIGHT_NEAR_DISTANCE) cosine = fixedMul(cosine, h.inverse);
                sll t = table->entries[specularIndex(cosine)];
                for (int k = 0; k < 3; ++k)
                    lit[k] = fixedAdd(lit[k], fixedMul(fixedMul(t, channel(l.specular, k)), channel(m.specular, k)));
            }
        }
    }
    for (int k = 0; k < 3; ++k) colour[k] = fixedAdd(colour[k], fixedMul(att, lit[k]));
}

}  // namespace

void shadeVertex(GLContext* c, PipelineVertex* v) {
    const MaterialState& m = c->materials[0];
    VertexShading shading{c, m, vector3Make(v->eye.x, v->eye.y, v->eye.z)};
    sll colour[3];
    for (int k = 0; k < 3; ++k)
        colour[k] = fixedAdd(channel(m.emission, k), fixedMul(channel(m.ambient, k), channel(c->model_ambient, k)));
    for (const LightSource* l = c->enabled_lights; l; l = l->next) addLight(shading, *l, v->normal, colour);
    v->color = vector4Make(clampUnit(colour[0]), clampUnit(colour[1]), clampUnit(colour[2]), clampUnit(m.diffuse.w));
}
