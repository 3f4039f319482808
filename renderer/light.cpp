/*
 * Applies light, material and light-model records to the context, where each record holds the op
 * in p[0] and its arguments from p[1]. It keeps the enabled lights in a doubly linked list with
 * the newest at the head. It also caches up to MAX_SPECULAR_TABLES power tables, found by the
 * integer key that glopMaterial derives from the shininess. On a miss, getSpecularTable fills a
 * table through fillSpecularTable. Every hit or refill takes a stamp from the context's shared
 * counter, and the smallest stamp picks the table to recycle. freeSpecularTables releases the
 * whole cache and resets its count.
 */
#include "renderer/light.h"

#include "renderer/context.h"
#include "renderer/gl_assert.h"
#include "renderer/gl_constants.h"
#include "renderer/upper_block.h"

namespace {

// With 32 fraction bits, 0x33333333 is 0.2 rounded down and 0xCCCCCCCC is 0.8 rounded down; these
// are the default material's ambient and diffuse greys.
constexpr sll ZERO_POINT_TWO = 0x33333333LL;
constexpr sll ZERO_POINT_EIGHT = 0xCCCCCCCCLL;

void setMaterialValue(MaterialState* m, int32_t pname, const GLParam* values) {
    FixedVector4 v = recordVector(values);
    switch (pname) {
        case GL_EMISSION: m->emission = v; break;
        case GL_AMBIENT: m->ambient = v; break;
        case GL_DIFFUSE: m->diffuse = v; break;
        case GL_SPECULAR: m->specular = v; break;
        case GL_AMBIENT_AND_DIFFUSE:
            m->ambient = v;
            m->diffuse = v;
            break;
        case GL_SHININESS: {
            m->shininess = v.x;
            // Dividing by 128 is an exact shift by 7 bits, and the left shift by 10 then
            // multiplies by 1024, so the high word is floor(shininess x 8). For example, 2.5 gives
            // key 20, so shininesses in the same eighth share one cached table.
            sll eighth = fixedMul(v.x, fixedReciprocal(fixedFromInt(128)));
            m->table_key = fixedHighWord(fixedShl(eighth, 10));
            break;
        }
        // This helper only serves glopMaterial, so any other name fails under that function's
        // signature. The light-only names, such as GL_POSITION or the attenuations, fail here too.
        default: GL_CHECK(false, "0", "void glopMaterial(GLContext*, GLParam*)");
    }
}

// The use counter of the specular cache, counting on past 2^31 - 1 by
// wrapping: every lit vertex counts, so a long session gets there.
int32_t nextStamp(GLContext* c) {
    int32_t stamp = c->specular_stamp;
    // Adding as unsigned avoids signed overflow when the stamp is 2^31 - 1, and the conversion
    // back gives the wrapped negative value.
    c->specular_stamp = static_cast<int32_t>(static_cast<uint32_t>(stamp) + 1u);
    return stamp;
}

}  // namespace

// The struct is zeroed first, so enabled is 0 and both links are null, which setLightEnabled
// relies on. The defaults are then set: black ambient, white diffuse and specular, a directional
// light along +z, cutoff 180 (no spot) and constant attenuation 1. The normalised copies are
// assigned directly because both vectors already have unit length.
void setDefaultLight(LightSource* light) {
    *light = LightSource{};
    light->ambient = vector4Make(0, 0, 0, FIXED_ONE);
    light->diffuse = vector4Make(FIXED_ONE, FIXED_ONE, FIXED_ONE, FIXED_ONE);
    light->specular = light->diffuse;
    light->position = vector4Make(0, 0, FIXED_ONE, 0);
    light->spot_direction = vector3Make(0, 0, -FIXED_ONE);
    light->spot_cutoff = fixedFromInt(180);
    light->attenuation[0] = FIXED_ONE;
    light->normalised_spot_direction = light->spot_direction;
    light->normalised_position = vector3Make(0, 0, FIXED_ONE);
}

void setDefaultMaterial(MaterialState* material) {
    *material = MaterialState{};
    material->emission = vector4Make(0, 0, 0, FIXED_ONE);
    material->ambient = vector4Make(ZERO_POINT_TWO, ZERO_POINT_TWO, ZERO_POINT_TWO, FIXED_ONE);
    material->diffuse = vector4Make(ZERO_POINT_EIGHT, ZERO_POINT_EIGHT, ZERO_POINT_EIGHT, FIXED_ONE);
    material->specular = vector4Make(0, 0, 0, FIXED_ONE);
}

// Record layout: p[1] is the light, p[2] the parameter name and p[3] onward its values. The light
// is range-checked against GL_LIGHT0 + 16 before it indexes light_sources.
void glopLight(GLContext* c, GLParam* p) {
    int32_t light = p[1].i;
    GL_CHECK(light >= GL_LIGHT0 && light < GL_LIGHT0 + MAX_LIGHTS, "light >= GL_LIGHT0 && light < GL_LIGHT0+16",
             "void glopLight(GLContext*, GLParam*)");
    LightSource* l = &c->light_sources[light - GL_LIGHT0];
    // The scalar parameters use only the first value, p[3].
    sll a = p[3].f;
    switch (p[2].i) {
        case GL_AMBIENT: l->ambient = recordVector(p + 3); break;
        case GL_DIFFUSE: l->diffuse = recordVector(p + 3); break;
        case GL_SPECULAR: l->specular = recordVector(p + 3); break;
        case GL_POSITION: {
            FixedVector4 given = recordVector(p + 3);
            // The position is transformed by the top of the modelview stack (slot 0) at the time
            // of this call, so later matrix changes do not move the light.
            matrixTimesVector(&l->position, c->matrix_stack_ptr[0], &given);
            // Only a directional light (w = 0) gets a new normalised_position; a positional light
            // leaves the previous value in place.
            if (l->position.w == 0) {
                l->normalised_position = vector3Make(l->position.x, l->position.y, l->position.z);
                vectorNormalize(&l->normalised_position);
            }
            break;
        }
        case GL_SPOT_DIRECTION:
            l->spot_direction = vector3Make(a, p[4].f, p[5].f);
            l->normalised_spot_direction = l->spot_direction;
            vectorNormalize(&l->normalised_spot_direction);
            break;
        case GL_SPOT_EXPONENT: l->spot_exponent = a; break;
        case GL_SPOT_CUTOFF: {
            sll tmp180 = fixedFromInt(180);
            GL_CHECK(a == tmp180 || (a >= 0 && a <= fixedFromInt(90)),
                     "(a) == (tmp180) || ((a)>=((((sll) (0)) << 32)) && (a)<=((((sll) (90)) << 32)))",
                     "void glopLight(GLContext*, GLParam*)");
            l->spot_cutoff = a;
            // For exactly 180 the cosine is not recomputed, so spot_cutoff_cosine keeps whatever
            // value it had before.
            if (a != tmp180) l->spot_cutoff_cosine = fixedCos(fixedDegToRad(a));
            break;
        }
        case GL_CONSTANT_ATTENUATION: l->attenuation[0] = a; break;
        case GL_LINEAR_ATTENUATION: l->attenuation[1] = a; break;
        case GL_QUADRATIC_ATTENUATION: l->attenuation[2] = a; break;
        default: GL_CHECK(false, "0", "void glopLight(GLContext*, GLParam*)");
    }
}

// Any face other than GL_FRONT or GL_FRONT_AND_BACK selects the back material. The name in p[2] is
// checked inside setMaterialValue, once for each material it touches.
void glopMaterial(GLContext* c, GLParam* p) {
    int32_t face = p[1].i;
    if (face == GL_FRONT_AND_BACK) {
        setMaterialValue(&c->materials[0], p[2].i, p + 3);
        setMaterialValue(&c->materials[1], p[2].i, p + 3);
    } else {
        setMaterialValue(&c->materials[face == GL_FRONT ? 0 : 1], p[2].i, p + 3);
    }
}

void glopColorMaterial(GLContext* c, GLParam* p) {
    c->color_material_face = p[1].i;
    c->color_material_mode = p[2].i;
}

void glopLightModel(GLContext* c, GLParam* p) {
    switch (p[1].i) {
        case GL_LIGHT_MODEL_AMBIENT: c->model_ambient = recordVector(p + 2); break;
        // Each flag takes the high word, that is the integer part, of the fixed-point value: 0.5
        // gives 0 and 1.0 gives 1.
        case GL_LIGHT_MODEL_LOCAL_VIEWER: c->model_local_viewer = fixedHighWord(p[2].f); break;
        case GL_LIGHT_MODEL_TWO_SIDE: c->model_two_side = fixedHighWord(p[2].f); break;
        // Unknown names are ignored here, whereas glopLight and glopMaterial fail their checks on
        // them.
        default: break;
    }
}

// Each branch also tests the enabled flag, so enabling a light twice or disabling an unlinked
// light changes nothing, and a light is never linked twice. The index is not checked here.
void setLightEnabled(GLContext* c, int index, int flag) {
    LightSource* l = &c->light_sources[index];
    if (flag && !l->enabled) {
        l->enabled = 1;
        l->next = c->enabled_lights;
        l->previous = nullptr;
        if (c->enabled_lights) c->enabled_lights->previous = l;
        c->enabled_lights = l;
    } else if (!flag && l->enabled) {
        l->enabled = 0;
        // A light with no predecessor is the head of the list, so the head pointer moves on to its
        // successor.
        if (!l->previous)
            c->enabled_lights = l->next;
        else
            l->previous->next = l->next;
        if (l->next) l->next->previous = l->previous;
    }
}

// A single pass both looks for the key and tracks the table with the smallest stamp. A hit gets a
// fresh stamp and is returned without being refilled, so its entries stay those of the shininess
// it was first filled for. When the list is empty, oldest starts as null and the loop does not
// run.
SpecularTable* getSpecularTable(GLContext* c, int32_t key, sll shininess) {
    SpecularTable* oldest = c->specular_tables;
    for (SpecularTable* t = c->specular_tables; t; t = t->next) {
        if (t->stamp < oldest->stamp) oldest = t;
        if (t->key == key) {
            t->stamp = nextStamp(c);
            return t;
        }
    }
    SpecularTable* table = nullptr;
    // At the limit, the oldest table is refilled in place and keeps its position in the list.
    if (c->specular_table_count >= MAX_SPECULAR_TABLES) {
        table = oldest;
    } else {
        table = static_cast<SpecularTable*>(UpperCalloc(sizeof(SpecularTable)));
        if (!table) {
            // Without memory for a new table the oldest one serves, if any.
            table = oldest;
            // This only happens when no table exists yet.
            if (!table) return nullptr;
        } else {
            table->next = c->specular_tables;
            c->specular_tables = table;
            ++c->specular_table_count;
        }
    }
    table->key = key;
    table->stamp = nextStamp(c);
    fillSpecularTable(table, shininess);
    return table;
}

// Entry i holds fixedPow of i/1024 and the shininess, so the 1025 entries cover 0 to 1 inclusive.
// For example, with shininess 2, entry 512 is 0.25. The step 1/1024 is exact, so x stays exact as
// it accumulates.
void fillSpecularTable(SpecularTable* table, sll shininess) {
    sll step = fixedReciprocal(fixedFromInt(1024));
    sll x = 0;
    for (int i = 0; i < SPECULAR_TABLE_ENTRIES; ++i) {
        table->entries[i] = fixedPow(x, shininess);
        x = fixedAdd(x, step);
    }
}

void freeSpecularTables(GLContext* c) {
    for (SpecularTable* t = c->specular_tables; t;) {
        SpecularTable* next = t->next;
        releaseUpper(t);
        t = next;
    }
    // The count is reset together with the head, so the next getSpecularTable call starts
    // allocating again.
    c->specular_tables = nullptr;
    c->specular_table_count = 0;
}
