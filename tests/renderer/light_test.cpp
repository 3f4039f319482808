/*
 * Checks the lighting state kept in the context c directly after GL calls. It covers the defaults
 * of the 16 lights, the materials and the light model, and how glLight, glMaterial, glLightModel
 * and colour material store fixed-point values. It also covers the doubly linked list of enabled
 * lights. Finally it covers the cache of specular power tables, which getSpecularTable fills on a
 * miss and recycles by a use stamp once it holds eight.
 */
#include "renderer_fixture.h"

namespace {

constexpr sll ONE = FIXED_ONE;

class Lighting : public RendererTest {
protected:
    // Gives the tests direct access to a light's stored state instead of going through a GL query.
    LightSource& light(int i) { return c->light_sources[i]; }
};

// All 16 lights are checked; a null c->enabled_lights means the list of enabled lights is empty.
TEST_F(Lighting, DefaultsOfANewContext) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(light(i).diffuse.x, ONE);
        EXPECT_EQ(light(i).ambient.w, ONE);
        EXPECT_EQ(light(i).position.z, ONE);
        EXPECT_EQ(light(i).spot_direction.z, -ONE);
        EXPECT_EQ(light(i).spot_cutoff, 180 * ONE);
        EXPECT_EQ(light(i).attenuation[0], ONE);
        EXPECT_EQ(light(i).enabled, 0);
    }
    for (const MaterialState& m : c->materials) {
        EXPECT_EQ(m.ambient.x, 0x33333333LL);
        EXPECT_EQ(m.diffuse.y, 0xCCCCCCCCLL);
        EXPECT_EQ(m.specular.w, ONE);
        EXPECT_EQ(m.emission.x, 0);
    }
    EXPECT_EQ(c->model_ambient.z, 0x33333333LL);
    EXPECT_EQ(c->color_material_face, GL_FRONT_AND_BACK);
    EXPECT_EQ(c->color_material_mode, GL_AMBIENT_AND_DIFFUSE);
    EXPECT_EQ(c->enabled_lights, nullptr);
}

// A cutoff of 180 leaves the cosine as it was: 0 on a new context, and the value computed for 90
// afterwards. A cutoff of 90 stores both the cutoff and a cosine.
TEST_F(Lighting, SpotCutoffSetsTheCosineOnlyBelow180) {
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
    EXPECT_EQ(light(0).spot_cutoff_cosine, 0);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 90);
    EXPECT_EQ(light(0).spot_cutoff, 90 * ONE);
    EXPECT_EQ(light(0).spot_cutoff_cosine, 0x78);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 180);
    EXPECT_EQ(light(0).spot_cutoff_cosine, 0x78);
}

// The directional position (3, 0, 4, 0) has length 5, so its normalised x and z are 3/5 and 4/5,
// held in fixed point.
TEST_F(Lighting, PositionsGoThroughTheModelviewMatrix) {
    const float directional[4] = {3, 0, 4, 0};
    glLightfv(GL_LIGHT1, GL_POSITION, directional);
    EXPECT_EQ(light(1).normalised_position.x, 0x99999999LL);
    EXPECT_EQ(light(1).normalised_position.z, 0xCCCCCCCCLL);

    // After glTranslatef(1, 2, 3), the origin with a w of 1 is stored as (1, 2, 3, 1), so
    // positions pass through the current modelview when they are set.
    glTranslatef(1, 2, 3);
    const float point[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT1, GL_POSITION, point);
    EXPECT_EQ(light(1).position.x, ONE);
    EXPECT_EQ(light(1).position.y, 2 * ONE);
    EXPECT_EQ(light(1).position.z, 3 * ONE);
    EXPECT_EQ(light(1).position.w, ONE);
    EXPECT_EQ(light(1).normalised_position.x, 0x99999999LL) << "kept from the directional position";

    const float direction[3] = {0, -2, 0};
    glLightfv(GL_LIGHT1, GL_SPOT_DIRECTION, direction);
    EXPECT_EQ(light(1).spot_direction.y, -2 * ONE);
    // Divided by the length 2: the reciprocal's shortfall shows.
    EXPECT_EQ(light(1).normalised_spot_direction.y, -0xFFFFFFFELL);

    // Attenuation entries 1 and 2 hold the linear and quadratic factors.
    glLightf(GL_LIGHT2, GL_LINEAR_ATTENUATION, 0.5f);
    glLightf(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, 0.25f);
    glLightf(GL_LIGHT2, GL_SPOT_EXPONENT, 8);
    EXPECT_EQ(light(2).attenuation[1], ONE / 2);
    EXPECT_EQ(light(2).attenuation[2], ONE / 4);
    EXPECT_EQ(light(2).spot_exponent, 8 * ONE);
}

// Enabling a light already in the list adds nothing, and disabling one not in it does nothing. The
// newest light sits at the head with next pointing to the older one. Removing light 0 clears both
// of light 1's links.
TEST_F(Lighting, EnabledListKeepsNewestFirstAndIgnoresRepeats) {
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHT1);
    EXPECT_EQ(c->enabled_lights, &light(1));
    EXPECT_EQ(light(1).next, &light(0));
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT0);
    EXPECT_EQ(c->enabled_lights, &light(1));
    EXPECT_EQ(light(1).next, nullptr);
    EXPECT_EQ(light(1).previous, nullptr);
    // GL_LIGHT0 + 16 names none of the 16 lights, and the list is left as it was.
    glEnable(GL_LIGHT0 + 16);
    EXPECT_EQ(c->enabled_lights, &light(1));
    EXPECT_EQ(glIsEnabled(GL_LIGHT1), 0);
    glDisable(GL_LIGHT1);
    EXPECT_EQ(c->enabled_lights, nullptr);
}

// Material 0 is the front and material 1 the back, as the GL_FRONT and GL_BACK calls show. Each
// shininess gives its own table key, and only the faces that are set get a new key.
TEST_F(Lighting, MaterialsFacesShininessKeysAndReplay) {
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 10);
    for (const MaterialState& m : c->materials) {
        EXPECT_EQ(m.shininess, 10 * ONE);
        EXPECT_EQ(m.table_key, 79);
    }
    glMaterialf(GL_FRONT, GL_SHININESS, 10.5f);
    EXPECT_EQ(c->materials[0].table_key, 83);
    EXPECT_EQ(c->materials[1].table_key, 79);

    const float red[4] = {1, 0, 0, 1};
    // GL_AMBIENT_AND_DIFFUSE writes both colours of the back material only; the front keeps its
    // default diffuse.
    glMaterialfv(GL_BACK, GL_AMBIENT_AND_DIFFUSE, red);
    EXPECT_EQ(c->materials[1].ambient.x, ONE);
    EXPECT_EQ(c->materials[1].diffuse.y, 0);
    EXPECT_EQ(c->materials[0].diffuse.y, 0xCCCCCCCCLL);

    // Under GL_COMPILE the material call is only recorded. Each replay sets shininess 3 on both
    // faces again, over the 1 just set.
    glNewList(1, GL_COMPILE);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 3);
    glEndList();
    for (int run = 0; run < 2; ++run) {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1);
        glCallList(1);
        EXPECT_EQ(c->materials[0].shininess, 3 * ONE);
        EXPECT_EQ(c->materials[1].shininess, 3 * ONE);
    }
}

// The single float lives in its own heap allocation, freed right after the call, so the value is
// copied during the call. A read of more than one float would run past the allocation.
TEST_F(Lighting, ShininessReadsOneValueFromTheCaller) {
    auto* one = new float[1]{5};
    glMaterialfv(GL_FRONT, GL_SHININESS, one);
    delete[] one;
    EXPECT_EQ(c->materials[0].shininess, 5 * ONE);
}

// With the default face and mode, each colour is copied into the ambient and diffuse of every
// material. After switching to front emission, only the front takes the green. Once colour
// material is disabled, the white colour reaches no material, so emission x stays 0.
TEST_F(Lighting, ColourMaterialFollowsTheCurrentColour) {
    glEnable(GL_COLOR_MATERIAL);
    glColor4f(0.5f, 0.25f, 1, 1);
    for (const MaterialState& m : c->materials) {
        EXPECT_EQ(m.ambient.x, ONE / 2);
        EXPECT_EQ(m.diffuse.y, ONE / 4);
    }
    glColorMaterial(GL_FRONT, GL_EMISSION);
    glColor3f(0, 1, 0);
    EXPECT_EQ(c->materials[0].emission.y, ONE);
    EXPECT_EQ(c->materials[1].emission.y, 0);
    glDisable(GL_COLOR_MATERIAL);
    glColor3f(1, 1, 1);
    EXPECT_EQ(c->materials[0].emission.x, 0);
}

// The local viewer value 2.75 is stored truncated to 2, and an unrecognised parameter name changes
// nothing.
TEST_F(Lighting, LightModelValues) {
    const float ambient[4] = {0.5f, 0.25f, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    EXPECT_EQ(c->model_ambient.x, ONE / 2);
    EXPECT_EQ(c->model_ambient.y, ONE / 4);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 2.75f);
    EXPECT_EQ(c->model_two_side, 1);
    EXPECT_EQ(c->model_local_viewer, 2);
    glLightModelf(0x1234, 9);
    EXPECT_EQ(c->model_ambient.x, ONE / 2);
}

// For shininess 2, entry 0 is 0. Refilling the same table in place with shininess 0 makes every
// entry ONE, since any value to the power 0 is 1.
TEST_F(Lighting, SpecularTablesHoldTheWorkedPowers) {
    SpecularTable* t = getSpecularTable(c, 16, 2 * ONE);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->entries[0], 0);
    EXPECT_EQ(t->entries[1], 0xFFFLL);
    EXPECT_EQ(t->entries[512], 0x3FFFFDFELL);
    EXPECT_EQ(t->entries[1024], 0xFFFFF7FCLL);
    fillSpecularTable(t, 10 * ONE);
    EXPECT_EQ(t->entries[512], 0x003FFFF5LL);
    EXPECT_EQ(t->entries[1024], 0xFFFFD7ECLL);
    fillSpecularTable(t, 0);
    for (sll e : t->entries) ASSERT_EQ(e, ONE);
}

// Keys 0 to 7 fill the cache of eight. A hit returns the same table untouched, even with another
// shininess, so its entries stay those of shininess 0. The ninth key takes the least recently used
// table, key 1, and refills it with shininess 2, giving the same entry 512 as the previous test.
TEST_F(Lighting, EightTablesAreCachedAndTheLeastRecentlyUsedIsRecycled) {
    SpecularTable* tables[8];
    for (int key = 0; key < 8; ++key) tables[key] = getSpecularTable(c, key, fixedFromInt(key));
    EXPECT_EQ(c->specular_table_count, 8);
    // Key 0 is used again, so key 1 becomes the oldest.
    EXPECT_EQ(getSpecularTable(c, 0, 5 * ONE), tables[0]);
    EXPECT_EQ(tables[0]->entries[512], fixedPow(512 * 0x003FFFFFLL, 0)) << "kept its first filling";
    SpecularTable* ninth = getSpecularTable(c, 100, 2 * ONE);
    EXPECT_EQ(ninth, tables[1]);
    EXPECT_EQ(ninth->key, 100);
    EXPECT_EQ(ninth->entries[512], 0x3FFFFDFELL);
    EXPECT_EQ(c->specular_table_count, 8);
}

// Starting the counter at INT32_MAX, the first lookup stamps the table with it, the second stamps
// INT32_MIN, and the counter then reads INT32_MIN + 1. The checked values show each use taking the
// counter's value and adding one, wrapping past the top.
TEST_F(Lighting, TheCacheUseCounterWrapsPastItsLargestValue) {
    // Every lit vertex counts one use, so a long session reaches the top.
    c->specular_stamp = INT32_MAX;
    SpecularTable* first = getSpecularTable(c, 1, ONE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->stamp, INT32_MAX);
    EXPECT_EQ(getSpecularTable(c, 1, ONE), first);
    EXPECT_EQ(first->stamp, INT32_MIN);
    EXPECT_EQ(c->specular_stamp, INT32_MIN + 1);
}

}  // namespace
