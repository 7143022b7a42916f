// SPDX-License-Identifier: GPL-2.0-or-later
// Telling OpenGL emulated on the processor from a GPU's by the renderer strings Mesa and the GPU
// drivers give; the choice made on a real server is tried in the window program's tests.
#include "display/window/renderer_choice.h"

#include <gtest/gtest.h>

namespace zorblane {
namespace {

TEST(RendererChoice, TellsMesasProcessorRenderersFromGpus) {
    const struct {
        const char* gl_renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (AMD Radeon RX 6600)", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(is_software_opengl(test.gl_renderer), test.software) << test.gl_renderer;
}

}  // namespace
}  // namespace zorblane
