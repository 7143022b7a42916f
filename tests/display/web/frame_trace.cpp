// SPDX-License-Identifier: GPL-2.0-or-later
// The traced run: a display that presents nothing and gives the scripted keys.
#include "frame_trace.h"

#include <deque>

#include "demo/sequence.h"
#include "screen/display.h"

namespace zorblane::testing {
namespace {

// Runs the demo against a display that shows nothing, and reduces each screen to a hash or a line
// of text. run_traced queues the scripted keys and starts run_demo, which takes them through
// poll_key and sends its screens through present to the caller's visitor. picture_hash and
// serialized walk a ScreenView in the same order, mode first and colours last, but only serialized
// includes the sizes.
class TracingDisplay : public Display {
  public:
    TracingDisplay(std::deque<std::string> keys,
                   const std::function<void(int, const ScreenView&)>& visit)
        : keys_(std::move(keys)), visit_(visit) {}

    GraphicsModes graphics_modes() const override { return GraphicsModes::available; }
    Redirection redirection() const override { return Redirection::input_or_output; }
    void present(const ScreenView& screen, Presentation) override { visit_(++presents_, screen); }
    KeyPoll poll_key() override {
        // With the script used up, input reads as ended, not as open without a key.
        if (keys_.empty()) return {"", InputState::ended};
        KeyPoll polled{std::move(keys_.front()), InputState::open};
        keys_.pop_front();
        return polled;
    }
    void beep() override {}
    void console_output(std::string_view) override {}
    void pause(std::chrono::milliseconds) override {}

  private:
    std::deque<std::string> keys_;
    // Held by reference, so the visitor must outlive the display; in run_traced it lasts for the
    // whole call.
    const std::function<void(int, const ScreenView&)>& visit_;
    int presents_ = 0;
};

struct Fnv1a {
    std::uint64_t value = 14695981039346656037ull;
    void add(std::uint8_t byte) { value = (value ^ byte) * 1099511628211ull; }
};

}  // namespace

void run_traced(char digit, int frames,
                const std::function<void(int present, const ScreenView& screen)>& visit) {
    std::deque<std::string> keys{std::string(1, digit)};
    // An empty text stands for a poll that finds no key. With 3 frames the queue is the digit, two
    // empty texts, then Escape; frames must be at least 1.
    keys.insert(keys.end(), static_cast<std::size_t>(frames - 1), "");
    keys.emplace_back("\x1b");
    VgaAdapter adapter;
    TracingDisplay display(std::move(keys), visit);
    run_demo(adapter, display);
}

std::uint64_t picture_hash(const ScreenView& screen) {
    Fnv1a hash;
    hash.add(static_cast<std::uint8_t>(screen.mode));
    for (const Cell& cell : screen.text_memory) {
        hash.add(cell.character);
        hash.add(cell.attribute);
    }
    for (std::uint8_t pixel : screen.pixels) hash.add(pixel);
    for (const Rgb8& colour : screen.colours) {
        hash.add(colour.red);
        hash.add(colour.green);
        hash.add(colour.blue);
    }
    return hash.value;
}

std::string serialized(const ScreenView& screen) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = std::to_string(static_cast<int>(screen.mode)) + ' ' +
                       std::to_string(screen.columns) + ' ' + std::to_string(screen.rows) + ' ' +
                       std::to_string(screen.width) + ' ' + std::to_string(screen.height) + ' ';
    // Two digits a byte, high half first and without separators: 27 becomes 1b.
    auto put = [&](std::uint8_t byte) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    };
    for (const Cell& cell : screen.text_memory) {
        put(cell.character);
        put(cell.attribute);
    }
    // Cells and pixels share one field with no mark between them; the columns tell a reader which
    // it holds.
    for (std::uint8_t pixel : screen.pixels) put(pixel);
    text += ' ';
    for (const Rgb8& colour : screen.colours) {
        put(colour.red);
        put(colour.green);
        put(colour.blue);
    }
    return text;
}

}  // namespace zorblane::testing
