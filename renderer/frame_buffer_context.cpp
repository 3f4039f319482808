/*
 * Manages frame-buffer contexts, each owning one RGB565 raster buffer per caller-supplied frame
 * buffer, all drawing through the single shared renderer context. A process-wide count ties that
 * shared context's life to them: the first context created initialises it with its first buffer,
 * and the last one deleted closes it. One screen context is kept in a global and replaced when
 * reopened. Allocation failures end the process instead of returning.
 */
#include "renderer/context.h"

#include "renderer/upper_block.h"

#include <cstdlib>

FrameBufferContext* screenFrameContext = nullptr;
int32_t frameBufferContextCount = 0;

namespace {

[[noreturn]] void failToStart(const char* message) {
    std::fputs(message, stderr);
    std::exit(1);
}

}  // namespace

FrameBufferContext* createFrameBufferContext(int32_t width, int32_t height, int32_t, void** frameBuffers,
                                             int32_t count) {
    if (count <= 0) return nullptr;
    auto* record = static_cast<FrameBufferContext*>(UpperCalloc(sizeof(FrameBufferContext)));
    if (!record) failToStart("Error while initializing Z buffer\n");
    record->buffers = static_cast<RasterBuffer**>(UpperCalloc(count * sizeof(RasterBuffer*)));
    record->frame_buffers = static_cast<void**>(UpperCalloc(count * sizeof(void*)));
    if (!record->buffers || !record->frame_buffers) failToStart("Error while initializing Z buffer\n");
    for (int32_t j = 0; j < count; ++j) {
        record->frame_buffers[j] = frameBuffers[j];
        record->buffers[j] = openRasterBuffer(width, height, RASTER_MODE_RGB565, 0, nullptr, nullptr, frameBuffers[j]);
        if (!record->buffers[j]) failToStart("Error while initializing Z buffer\n");
    }
    // The count rises on every create; only the call that finds it at 0 initialises the shared
    // context.
    if (frameBufferContextCount++ == 0 && !initContext(record->buffers[0]))
        failToStart("Error while initializing the renderer context\n");
    record->width = width;
    record->height = height;
    record->count = count;
    return record;
}

void deleteFrameBufferContext(FrameBufferContext* record) {
    if (!record) return;
    for (int32_t j = 0; j < record->count; ++j) closeRasterBuffer(record->buffers[j]);
    releaseUpper(record->buffers);
    releaseUpper(record->frame_buffers);
    releaseUpper(record);
    if (--frameBufferContextCount == 0) closeContext();
}

void makeFrameBufferCurrent(FrameBufferContext* record, int32_t index) {
    // Out-of-range indices are ignored, leaving the current buffer as it was.
    if (index < 0 || index >= record->count) return;
    currentContext->raster_buffer = record->buffers[index];
}

void resizeFrameBufferContext(FrameBufferContext* record, int32_t width, int32_t height, void** frameBuffers) {
    for (int32_t j = 0; j < record->count; ++j) {
        record->frame_buffers[j] = frameBuffers[j];
        if (!resizeRasterBuffer(record->buffers[j], frameBuffers[j], width, height))
            std::fprintf(stderr, "warning: out of memory while resizing the renderer's buffers\n");
    }
    // The recorded width is rounded down to a multiple of 4, e.g. 322 to 320; a buffer that fails
    // to resize only warns.
    record->width = width & ~3;
    record->height = height;
}

void releaseScreenContext() {
    if (!screenFrameContext) return;
    deleteFrameBufferContext(screenFrameContext);
    screenFrameContext = nullptr;
}

int32_t createScreenContext(int32_t width, int32_t height, void* backBuffer) {
    upperMemInit();
    // A screen context left from an earlier open would otherwise be lost.
    releaseScreenContext();
    // A screen opened with no width or height still gets a drawable context:
    // a buffer of at least one pixel each way over the frame buffer.
    void* frameBuffers[1] = {backBuffer};
    FrameBufferContext* record =
        createFrameBufferContext(width < 1 ? 1 : width, height < 1 ? 1 : height, 16, frameBuffers, 1);
    // The shared context draws into the screen's buffer from now on; record cannot be null here,
    // since count is 1 and failures exit.
    currentContext->raster_buffer = record->buffers[0];
    screenFrameContext = record;
    return 1;
}

int32_t shutdownRenderer() {
    releaseScreenContext();
    upperMemClose();
    return 1;
}

void setScreenContextBackBuffer(void* backBuffer) {
    if (!screenFrameContext) return;
    // Kept in step with the raster buffer, which is retargeted to the same memory.
    screenFrameContext->frame_buffers[0] = backBuffer;
    retargetRasterBuffer(screenFrameContext->buffers[0], backBuffer);
}
