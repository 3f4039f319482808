// A test fixture that holds the renderer's context and Mesa's off-screen
// library side by side on frames of the same size, and hands a scene's calls
// to both.
#pragma once

#include "mesa_gl.h"
#include "renderer_fixture.h"

#include <cstdlib>
#include <memory>
#include <vector>

class MesaOracle : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // One thread: nothing to gain on scenes this small, and parallel
        // test processes each starting a thread per core only contend.
        setenv("LP_NUM_THREADS", "0", 0);
        mesa = std::make_unique<MesaGl>(WIDTH, HEIGHT);
        ASSERT_TRUE(mesa->ready()) << "the off-screen library could not be loaded and set up";
    }

    // `run` (a generic callable taking the calls adaptor) once through the
    // renderer, which draws into `frame`, then once through Mesa.
    template <class Run>
    void onBoth(Run run) {
        run(OursCalls{});
        run(MesaCalls{mesa.get()});
    }

    const std::vector<uint16_t>& theirs() const { return mesa->pixels(); }

    std::unique_ptr<MesaGl> mesa;
};
