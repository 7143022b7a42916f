// SPDX-License-Identifier: GPL-2.0-or-later
// The window's shared-memory buffers against a real compositor (weston's headless back-end),
// on a connection and surface of the test's own as SDL's would be: a frame goes only into a
// buffer the compositor has let go of, a compositor that holds them all (stopped, here) makes
// the frame be skipped at once instead of waited for, buffers follow the window's size, and a
// lost compositor gives no buffer at all. What reaches the screen is compared with the scan-out
// in the window program's tests on sway.
#include "display/window/shared_memory_surface.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <wayland-client.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "support/background_program.h"
#include "support/scratch_files.h"

namespace zorblane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

void note_compositor(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        *static_cast<wl_compositor**>(data) = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
}
void ignore_removal(void*, wl_registry*, std::uint32_t) {}

// weston with a surface of the test's own on it, as SDL's window has one.
class Compositor {
  public:
    explicit Compositor(const std::string& name) : folder_(testing::fresh_folder("wayland", name)) {
        fs::create_directories(folder_ / "runtime");
        fs::permissions(folder_ / "runtime", fs::perms::owner_all);
        weston_ = std::make_unique<testing::BackgroundProgram>(
            "echo $$ >weston.pid; XDG_RUNTIME_DIR='" + (folder_ / "runtime").string() +
                "' exec weston --backend=headless-backend.so --socket=wayland-test "
                "--idle-time=0 --no-config",
            folder_);
        for (int tries = 0; tries < 150 && !display_; ++tries) {
            std::this_thread::sleep_for(100ms);
            if (fs::exists(folder_ / "runtime" / "wayland-test"))
                display_ = wl_display_connect((folder_ / "runtime" / "wayland-test").c_str());
        }
        if (!display_) return;
        std::ifstream(folder_ / "weston.pid") >> pid_;
        registry_ = wl_display_get_registry(display_);
        static const wl_registry_listener listener{note_compositor, ignore_removal};
        wl_registry_add_listener(registry_, &listener, &compositor_);
        wl_display_roundtrip(display_);
        if (compositor_) surface_ = wl_compositor_create_surface(compositor_);
        wl_display_roundtrip(display_);
    }
    ~Compositor() {
        if (pid_ > 0) kill(pid_, SIGCONT);
        if (surface_) wl_surface_destroy(surface_);
        if (compositor_) wl_compositor_destroy(compositor_);
        if (registry_) wl_registry_destroy(registry_);
        if (display_) wl_display_disconnect(display_);
    }
    bool ready() const { return surface_ != nullptr && pid_ > 0; }
    wl_display* display() const { return display_; }
    wl_surface* surface() const { return surface_; }
    void signal(int number) const { kill(pid_, number); }
    // Reads and answers the test's own queue, as SDL's event loop does for the window.
    void answer() const { wl_display_roundtrip(display_); }

  private:
    fs::path folder_;
    std::unique_ptr<testing::BackgroundProgram> weston_;
    pid_t pid_ = 0;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    wl_surface* surface_ = nullptr;
};

// Draws a frame of one colour into every pixel and hands it over; false when no buffer was free.
bool draw_frame(SharedMemorySurface& surface, int width, int height, std::uint32_t colour) {
    const std::optional<SurfaceCanvas> canvas = surface.canvas(width, height);
    if (!canvas) return false;
    EXPECT_EQ(canvas->width, width);
    EXPECT_EQ(canvas->height, height);
    EXPECT_GE(canvas->pitch_bytes, width * 4);
    for (int y = 0; y < height; ++y)
        std::fill_n(canvas->pixels + static_cast<std::ptrdiff_t>(y) * (canvas->pitch_bytes / 4),
                    width, colour);
    surface.show(WindowRect{0, 0, width, height});
    return true;
}

TEST(SharedMemorySurface, SkipsFramesWhileTheCompositorHoldsEveryBufferAndGoesOnWhenItLetsGo) {
    Compositor compositor("held_buffers");
    ASSERT_TRUE(compositor.ready()) << "weston did not start";
    std::unique_ptr<SharedMemorySurface> surface =
        SharedMemorySurface::of_surface(compositor.display(), compositor.surface());
    ASSERT_NE(surface, nullptr);

    // A running compositor lets each buffer go once the next is shown: frame after frame finds
    // one free, and no more than three are ever made.
    for (int frame = 0; frame < 20; ++frame) {
        ASSERT_TRUE(draw_frame(*surface, 320, 240, 0xFF000000u | frame)) << "frame " << frame;
        compositor.answer();
    }

    // Stopped, it lets none go: three frames go into the three buffers, and the next is skipped
    // at once (a wait here would never end).
    compositor.signal(SIGSTOP);
    int drawn = 0;
    for (int frame = 0; frame < 6; ++frame) drawn += draw_frame(*surface, 320, 240, 0xFFFF0000u);
    EXPECT_LE(drawn, 3);
    EXPECT_FALSE(draw_frame(*surface, 320, 240, 0xFFFF0000u));

    compositor.signal(SIGCONT);
    compositor.answer();
    EXPECT_TRUE(draw_frame(*surface, 320, 240, 0xFF00FF00u)) << "a buffer let go is used again";
}

TEST(SharedMemorySurface, FollowsTheWindowsSizeAndGivesNothingOnceTheCompositorIsGone) {
    Compositor compositor("sizes");
    ASSERT_TRUE(compositor.ready()) << "weston did not start";
    std::unique_ptr<SharedMemorySurface> surface =
        SharedMemorySurface::of_surface(compositor.display(), compositor.surface());
    ASSERT_NE(surface, nullptr);

    // Each new size is a new, empty buffer, every pixel of it writable; at a size seen before the
    // buffers already drawn (bars and all) are used again, once as many are made as the
    // compositor holds.
    enum class Fresh { yes, no, either };
    const struct {
        int width, height;
        Fresh fresh;
    } frames[] = {{640, 480, Fresh::yes},     {640, 480, Fresh::either}, {640, 480, Fresh::either},
                  {640, 480, Fresh::no},      {1001, 333, Fresh::yes},   {1001, 333, Fresh::either},
                  {1001, 333, Fresh::either}, {1001, 333, Fresh::no},    {1, 1, Fresh::yes}};
    for (const auto& frame : frames) {
        compositor.answer();
        const std::optional<SurfaceCanvas> canvas = surface->canvas(frame.width, frame.height);
        ASSERT_TRUE(canvas.has_value()) << frame.width << " x " << frame.height;
        if (frame.fresh != Fresh::either) {
            EXPECT_EQ(canvas->fresh, frame.fresh == Fresh::yes)
                << frame.width << " x " << frame.height;
        }
        ASSERT_EQ(canvas->width, frame.width);
        ASSERT_EQ(canvas->height, frame.height);
        std::fill_n(canvas->pixels,
                    static_cast<std::size_t>(canvas->pitch_bytes / 4) * canvas->height,
                    0xFF123456u);
        surface->show(WindowRect{0, 0, frame.width, frame.height});
    }

    compositor.signal(SIGKILL);
    for (int tries = 0; tries < 50 && wl_display_roundtrip(compositor.display()) >= 0; ++tries)
        std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(surface->canvas(640, 480).has_value());
    surface->show(WindowRect{0, 0, 640, 480});  // nothing to show, and nothing sent
}

}  // namespace
}  // namespace zorblane
