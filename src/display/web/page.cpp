// SPDX-License-Identifier: GPL-2.0-or-later
// The calls into web/page.js. The waits are asynchronous JavaScript that ASYNCIFY lets the
// straight C++ sequence await as if they returned in place.
#include "display/web/page.h"

#include <emscripten.h>

namespace {

// Carries the program's calls to the JavaScript object Module.page, each function of
// zorblane::page handing its arguments to a stub that runs there. Only numbers and heap addresses
// cross over, so flags become 0 or 1 and text and pixels are read out of the WebAssembly memory.
// The picture is passed as a view of that memory, not a copy, so it shows the caller's pixels only
// while they stay in place. The frame, sleep and input waits suspend the C++ caller until their
// promise settles; the other stubs do not await anything.
EM_JS(void, page_show_picture, (const std::uint8_t* rgba, int width, int height, int frame), {
    Module.page.showPicture(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, frame);
});
// HEAPU32 is indexed in four-byte units, hence the shift: byte address 4096 is element 1024.
EM_JS(void, page_show_screen_text, (const char32_t* text, int length, int graphics), {
    var codes = HEAPU32.subarray(text >> 2, (text >> 2) + length);
    var characters = [];
    for (var at = 0; at < codes.length; ++at) characters.push(String.fromCodePoint(codes[at]));
    Module.page.showScreenText(characters.join(""), graphics != 0);
});
EM_JS(void, page_ring_bell, (), { Module.page.ringBell(); });
EM_ASYNC_JS(void, page_wait_for_frame, (int frames_per_second),
            { await Module.page.waitForFrame(frames_per_second); });
EM_ASYNC_JS(void, page_sleep, (int milliseconds), { await Module.page.sleep(milliseconds); });
EM_ASYNC_JS(void, page_wait_for_input, (), { await Module.page.waitForInput(); });
EM_JS(void, page_set_run_ended, (int ended), { Module.page.setRunEnded(ended != 0); });
EM_JS(void, page_show_message, (const char* message),
      { Module.page.showMessage(UTF8ToString(message)); });

}  // namespace

namespace zorblane::page {

void show_picture(const std::uint8_t* rgba, int width, int height, int frame) {
    page_show_picture(rgba, width, height, frame);
}
void show_screen_text(const std::u32string& text, ScreenKind kind) {
    // The length goes along because the JavaScript side looks for no terminator; an empty text
    // arrives as an empty string.
    page_show_screen_text(text.data(), static_cast<int>(text.size()),
                          kind == ScreenKind::graphics ? 1 : 0);
}
void ring_bell() {
    page_ring_bell();
}
void wait_for_frame(int frames_per_second) {
    page_wait_for_frame(frames_per_second);
}
void sleep(std::chrono::milliseconds duration) {
    page_sleep(static_cast<int>(duration.count()));
}
void wait_for_input() {
    page_wait_for_input();
}
void set_run_ended(bool ended) {
    page_set_run_ended(ended ? 1 : 0);
}
void show_message(const std::string& message) {
    // UTF8ToString reads up to the first zero byte and makes a JavaScript string of its own, so
    // the message need not outlive the call.
    page_show_message(message.c_str());
}

}  // namespace zorblane::page
