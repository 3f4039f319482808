// The renderer's one context: every piece of state the GL-style calls read
// and change, the op-record cells those calls are turned into, the blocks
// display lists are made of, and the binding of the context to caller frame
// buffers. All of it lives in the upper-memory window.
#pragma once

#include "renderer/fixed_point.h"
#include "renderer/light.h"
#include "renderer/matrix.h"
#include "renderer/raster_buffer.h"
#include "renderer/screen_context.h"
#include "renderer/texture.h"
#include "renderer/vertex.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// One cell of an op record: the op code, an int, a pointer or an sll.
union GLParam {
    int32_t op;
    int32_t i;
    uint32_t ui;
    void* p;
    sll f;
};

static_assert(sizeof(GLParam) == 8, "a cell is one sll wide");

// Four consecutive sll cells as a vector.
inline FixedVector4 recordVector(const GLParam* p) { return vector4Make(p[0].f, p[1].f, p[2].f, p[3].f); }

enum OpCode : int32_t {
    OP_Color = 0,
    OP_TexCoord = 1,
    OP_EdgeFlag = 2,
    OP_Normal = 3,
    OP_Begin = 4,
    OP_Vertex = 5,
    OP_End = 6,
    OP_EnableDisable = 7,
    OP_MatrixMode = 8,
    OP_LoadMatrix = 9,
    OP_LoadIdentity = 10,
    OP_MultMatrix = 11,
    OP_PushMatrix = 12,
    OP_PopMatrix = 13,
    OP_Rotate = 14,
    OP_Translate = 15,
    OP_Scale = 16,
    OP_Viewport = 17,
    OP_Frustum = 18,
    OP_Ortho = 19,
    OP_Material = 20,
    OP_ColorMaterial = 21,
    OP_Light = 22,
    OP_LightModel = 23,
    OP_Clear = 24,
    OP_ClearColor = 25,
    OP_ClearDepth = 26,
    OP_InitNames = 27,
    OP_PushName = 28,
    OP_PopName = 29,
    OP_LoadName = 30,
    OP_TexImage2D = 31,
    OP_BindTexture = 32,
    OP_TexEnv = 33,
    OP_TexParameter = 34,
    OP_PixelStore = 35,
    OP_ShadeModel = 36,
    OP_CullFace = 37,
    OP_FrontFace = 38,
    OP_PolygonMode = 39,
    OP_CallList = 40,
    OP_Hint = 41,
    OP_EndList = 42,
    OP_NextBuffer = 43,
    OP_ArrayElement = 44,
    OP_EnableClientState = 45,
    OP_DisableClientState = 46,
    OP_VertexPointer = 47,
    OP_ColorPointer = 48,
    OP_NormalPointer = 49,
    OP_TexCoordPointer = 50,
    OP_PolygonOffset = 51,
    OP_COUNT = 52
};

struct GLContext;
typedef void (*OpHandler)(GLContext* c, GLParam* p);

// The op table: handler, record length in cells (op cell included) and the
// print format of every op code.
extern OpHandler opHandlers[OP_COUNT];
extern const int32_t opParamCounts[OP_COUNT];
extern const char* const opPrintFormats[OP_COUNT];

// Cells a display-list block holds, and the last cell a record may end in
// (cell 510), so that a NextBuffer record always fits behind it.
constexpr int OP_BLOCK_CELLS = 512;
constexpr int OP_BLOCK_RECORD_LIMIT = 510;

struct OpBlock {
    GLParam cells[OP_BLOCK_CELLS];
    OpBlock* next;
};

#if UINTPTR_MAX == 0xFFFFFFFFu
// 512 cells and a pointer: 4100 bytes where a 64-bit cell needs only 4-byte
// alignment (the old ARM ABI); the EABI aligns it to 8, which pads the block
// to 4104. Either way the pointer follows the last cell.
static_assert(offsetof(OpBlock, next) == 4096, "the next pointer follows 512 cells");
static_assert(sizeof(OpBlock) == (alignof(GLParam) == 4 ? 4100 : 4104), "512 cells and a pointer");
#endif

// Head of one display list (a 1024-byte block).
struct DisplayList {
    OpBlock* first;
};

constexpr int MAX_DISPLAY_LISTS = 1024;
constexpr int MAX_LIST_CALL_DEPTH = 64;
constexpr int MODELVIEW_STACK_DEPTH = 32;
constexpr int PROJECTION_STACK_DEPTH = 8;
constexpr int TEXTURE_STACK_DEPTH = 8;
constexpr int NAME_STACK_DEPTH = 64;
constexpr int INITIAL_VERTEX_CAPACITY = 16;

struct Viewport {
    int32_t x, y, width, height;
    FixedVector3 scale;
    FixedVector3 offset;
};

struct GLContext {
    RasterBuffer* raster_buffer;

    LightSource light_sources[MAX_LIGHTS];
    LightSource* enabled_lights;
    FixedVector4 model_ambient;
    int32_t model_local_viewer;
    int32_t lighting_on;
    int32_t model_two_side;

    MaterialState materials[2];  // front, back
    int32_t color_material_on;
    int32_t color_material_face;
    int32_t color_material_mode;

    TextureObject* bound_texture;
    int32_t texture_2d_on;

    DisplayList** list_table;       // MAX_DISPLAY_LISTS heads, null = undefined
    TextureObject** texture_hash;   // TEXTURE_HASH_SIZE chains

    OpBlock* compile_block;
    int32_t compile_index;
    int32_t execute_flag;
    int32_t compile_flag;
    int32_t print_ops;

    int32_t matrix_index;  // 0 modelview, 1 projection, 2 texture
    FixedMatrix4* matrix_stack[3];
    FixedMatrix4* matrix_stack_ptr[3];
    int32_t matrix_stack_depth_max[3];
    FixedMatrix4 normal_matrix;
    FixedMatrix4 combined_matrix;
    int32_t matrices_changed;
    int32_t combined_affine;
    int32_t texture_matrix_on;

    Viewport viewport;
    int32_t viewport_changed;

    int32_t back_polygon_mode;
    int32_t front_polygon_mode;
    int32_t front_face_cw;
    int32_t shade_model;
    int32_t cull_face_mode;
    int32_t cull_face_on;
    int32_t normalize_on;
    void (*front_triangle_routine)(GLContext*, PipelineVertex*, PipelineVertex*, PipelineVertex*);
    void (*back_triangle_routine)(GLContext*, PipelineVertex*, PipelineVertex*, PipelineVertex*);

    int32_t render_mode;
    uint32_t* select_buffer;
    int32_t select_capacity;
    uint32_t* select_write;
    uint32_t* select_open_hit;
    int32_t select_full;
    int32_t select_hit_count;
    uint32_t name_stack_entries[NAME_STACK_DEPTH];
    int32_t name_stack_size;

    sll clear_depth_value;
    FixedVector4 clear_rgba;
    FixedVector4 current_color;
    uint32_t current_color_ints[3];
    FixedVector4 current_normal;
    FixedVector4 current_texcoord;
    int32_t current_edge_flag;

    int32_t in_begin;
    int32_t begin_mode;
    int32_t held_vertices;
    int32_t vertices_since_begin;
    int32_t vertex_capacity;
    PipelineVertex* vertices;

    const float* vertex_pointer;
    int32_t vertex_components;
    int32_t vertex_stride_bytes;
    const float* normal_pointer;
    int32_t normal_stride_bytes;
    const float* color_pointer;
    int32_t color_components;
    int32_t color_stride_bytes;
    const float* texcoord_pointer;
    int32_t texcoord_components;
    int32_t texcoord_stride_bytes;
    int32_t client_state_bits;

    sll polygon_offset_factor;
    sll polygon_offset_units;
    int32_t offset_bits;  // 1 fill, 2 line, 4 point

    SpecularTable* specular_tables;
    int32_t specular_stamp;
    int32_t specular_table_count;

    void (*resize_callback)(GLContext*, int32_t* xr, int32_t* yr);
    int32_t depth_test_on;

    // Display-list bookkeeping beyond the block being filled: the slot being
    // compiled (-1 for a list number outside the table, whose records are
    // compiled into a chain that glEndList drops), the head of that chain,
    // and how deeply list calls are nested right now.
    int32_t compile_list;
    DisplayList* compile_head;
    int32_t list_call_depth;

    // Validity of each derived matrix. A matrix change marks both stale;
    // glBegin refreshes only the one the lighting state of that moment
    // needs, so the other is refreshed at the first glBegin that needs it.
    int32_t normal_matrix_stale;
    int32_t combined_matrix_stale;
};

// Binds the renderer to caller frame buffers, one RasterBuffer each.
struct FrameBufferContext {
    RasterBuffer** buffers;
    void** frame_buffers;
    int32_t count;
    int32_t width;
    int32_t height;
};

extern GLContext* currentContext;
extern FrameBufferContext* screenFrameContext;
extern int32_t frameBufferContextCount;

// The dispatcher behind every GL call: executes, compiles and/or prints the
// record according to the context's flags.
void addOp(GLParam* record);
// Writes one record as its print format says, then a newline.
void printOp(FILE* stream, const GLParam* record);
void setOpPrinting(int32_t flag);

void initSharedTables(GLContext* c);
void freeSharedTables(GLContext* c);
// Creates and defaults the context on `buffer`; null when memory ran out.
GLContext* initContext(RasterBuffer* buffer);
// Releases the context with its lists, textures, stacks, vertex array and
// specular tables; currentContext := null.
void closeContext();

FrameBufferContext* createFrameBufferContext(int32_t width, int32_t height, int32_t depthBits,
                                             void** frameBuffers, int32_t count);
void deleteFrameBufferContext(FrameBufferContext* context);
void makeFrameBufferCurrent(FrameBufferContext* context, int32_t index);
void resizeFrameBufferContext(FrameBufferContext* context, int32_t width, int32_t height,
                              void** frameBuffers);


GLContext* getCurrentContext();
