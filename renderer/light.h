// Lighting and material state: the 16 lights, the front and back materials,
// the list of enabled lights and the cache of specular power tables that the
// vertex lighting reads, with the op handlers that change them.
#pragma once

#include "renderer/matrix.h"

#include <cstdint>

struct GLContext;
union GLParam;

constexpr int MAX_LIGHTS = 16;
constexpr int SPECULAR_TABLE_ENTRIES = 1025;
constexpr int MAX_SPECULAR_TABLES = 8;

struct LightSource {
    FixedVector4 ambient;
    FixedVector4 diffuse;
    FixedVector4 specular;
    FixedVector4 position;  // eye coordinates
    FixedVector3 spot_direction;  // as passed, not transformed
    sll spot_exponent;
    sll spot_cutoff;  // degrees
    sll attenuation[3];  // constant, linear, quadratic
    sll spot_cutoff_cosine;
    FixedVector3 normalised_spot_direction;
    FixedVector3 normalised_position;  // direction of a directional light
    int32_t enabled;
    LightSource* next;
    LightSource* previous;
};

struct MaterialState {
    FixedVector4 emission;
    FixedVector4 ambient;
    FixedVector4 diffuse;
    FixedVector4 specular;
    sll shininess;
    int32_t table_key;  // floor(shininess x 8), the specular cache key
    int32_t specular_flag;
};

struct SpecularTable {
    int32_t key;
    int32_t stamp;  // last use
    sll entries[SPECULAR_TABLE_ENTRIES];
    SpecularTable* next;
};

// The defaults of a new context.
void setDefaultLight(LightSource* light);
void setDefaultMaterial(MaterialState* material);

void glopLight(GLContext* c, GLParam* p);
void glopMaterial(GLContext* c, GLParam* p);
void glopColorMaterial(GLContext* c, GLParam* p);
void glopLightModel(GLContext* c, GLParam* p);

// Links (flag != 0) or unlinks light `index` in the enabled-light list,
// newest first.
void setLightEnabled(GLContext* c, int index, int flag);

// The cached table for `key`, filled for `shininess` when it is made; the
// least recently used one is recycled once eight exist. Null only when a
// first table cannot be allocated.
SpecularTable* getSpecularTable(GLContext* c, int32_t key, sll shininess);
void fillSpecularTable(SpecularTable* table, sll shininess);
// Releases every cached table.
void freeSpecularTables(GLContext* c);
