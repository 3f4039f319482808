/*
 * Builds, defaults and releases the current GLContext. initContext allocates the zeroed context
 * and all the tables, stacks and vertices it owns, then checks them all at once. On any failure it
 * hands the partial context to releaseContext. On success the context becomes current and its
 * matrix stacks start from identity.
 */
#include "renderer/context.h"

#include "renderer/gl.h"
#include "renderer/list_internal.h"
#include "renderer/upper_block.h"

GLContext* currentContext = nullptr;

namespace {

// Indexed like matrix_index: modelview, projection, texture.
constexpr int32_t STACK_DEPTHS[3] = {MODELVIEW_STACK_DEPTH, PROJECTION_STACK_DEPTH, TEXTURE_STACK_DEPTH};

void releaseAllLists(GLContext* c) {
    if (!c->list_table) return;
    for (int i = 0; i < MAX_DISPLAY_LISTS; ++i) {
        releaseDisplayList(c->list_table[i]);
        c->list_table[i] = nullptr;
    }
    // A list compiled under a number outside the table has no slot.
    if (c->compile_flag && c->compile_list < 0) releaseDisplayList(c->compile_head);
    // Cleared so nothing later reaches the released blocks.
    c->compile_head = nullptr;
    c->compile_block = nullptr;
}

// Everything the context owns, in any state of its construction.
void releaseContext(GLContext* c) {
    // Lists go before the shared tables because releaseAllLists walks list_table. The context goes
    // last because every step reads its fields.
    releaseAllLists(c);
    if (c->texture_hash) freeTextureObjects(c);
    freeSharedTables(c);
    freeSpecularTables(c);
    for (FixedMatrix4* stack : c->matrix_stack) releaseUpper(stack);
    releaseUpper(c->vertices);
    releaseUpper(c);
}

void setDefaults(GLContext* c) {
    for (LightSource& light : c->light_sources) setDefaultLight(&light);
    for (MaterialState& material : c->materials) setDefaultMaterial(&material);
    const sll fifth = 0x33333333LL;
    c->model_ambient = vector4Make(fifth, fifth, fifth, FIXED_ONE);
    c->color_material_face = GL_FRONT_AND_BACK;
    c->color_material_mode = GL_AMBIENT_AND_DIFFUSE;

    c->execute_flag = 1;
    c->compile_list = -1;
    c->back_polygon_mode = GL_FILL;
    c->front_polygon_mode = GL_FILL;
    c->shade_model = GL_SMOOTH;
    c->cull_face_mode = GL_BACK;
    c->render_mode = GL_RENDER;
    c->current_color = vector4Make(FIXED_ONE, FIXED_ONE, FIXED_ONE, FIXED_ONE);
    for (uint32_t& channel : c->current_color_ints) channel = 0xFFFF;
    c->current_normal = vector4Make(FIXED_ONE, 0, 0, 0);
    c->current_texcoord = vector4Make(0, 0, 0, FIXED_ONE);
    c->current_edge_flag = 1;
}

}  // namespace

void initSharedTables(GLContext* c) {
    c->list_table = static_cast<DisplayList**>(UpperCalloc(MAX_DISPLAY_LISTS * sizeof(DisplayList*)));
    c->texture_hash = static_cast<TextureObject**>(UpperCalloc(TEXTURE_HASH_SIZE * sizeof(TextureObject*)));
    // initContext treats a missing texture object 0 as failed construction.
    if (c->texture_hash) createTextureObject(c, 0);
}

void freeSharedTables(GLContext* c) {
    releaseUpper(c->list_table);
    releaseUpper(c->texture_hash);
    // Reset to null so releaseAllLists and releaseContext see the tables as gone.
    c->list_table = nullptr;
    c->texture_hash = nullptr;
}

GLContext* initContext(RasterBuffer* buffer) {
    // Zeroed, so every pointer is null and every flag off until set below.
    auto* c = static_cast<GLContext*>(UpperCalloc(sizeof(GLContext)));
    if (!c) return nullptr;
    c->raster_buffer = buffer;
    c->viewport.width = buffer->width;
    c->viewport.height = buffer->height;
    c->viewport_changed = 1;

    initSharedTables(c);
    c->vertex_capacity = INITIAL_VERTEX_CAPACITY;
    c->vertices = static_cast<PipelineVertex*>(UpperCalloc(INITIAL_VERTEX_CAPACITY * sizeof(PipelineVertex)));
    setDefaults(c);
    for (int k = 0; k < 3; ++k) {
        c->matrix_stack[k] = static_cast<FixedMatrix4*>(UpperCalloc(STACK_DEPTHS[k] * sizeof(FixedMatrix4)));
        c->matrix_stack_ptr[k] = c->matrix_stack[k];
        c->matrix_stack_depth_max[k] = STACK_DEPTHS[k];
    }
    c->matrices_changed = 1;

    // releaseContext frees whichever allocations succeeded.
    bool complete = c->list_table && c->texture_hash && c->texture_hash[0] && c->vertices &&
                    c->matrix_stack[0] && c->matrix_stack[1] && c->matrix_stack[2];
    if (!complete) {
        releaseContext(c);
        return nullptr;
    }

    // Set first because the GL calls below act on the current context. The sequence ends in
    // GL_MODELVIEW, which later matrix calls then use.
    currentContext = c;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return c;
}

void closeContext() {
    if (!currentContext) return;
    releaseContext(currentContext);
    currentContext = nullptr;
}

GLContext* getCurrentContext() { return currentContext; }
