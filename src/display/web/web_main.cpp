// SPDX-License-Identifier: GPL-2.0-or-later
// The page's program: runs the demo on the web display, again each time the page is asked to,
// and hands the browser's keys to it. The page passes its query string as the one argument.
#include <emscripten.h>

#include "demo/sequence.h"
#include "display/web/browser_keys.h"
#include "display/web/page.h"
#include "display/web/page_parameters.h"
#include "display/web/web_display.h"

namespace {

zorblane::WebKeyQueue keys;
bool restart_asked = false;

// What the page does with a key after the program has seen it.
enum PageKeyAnswer { browser_acts = 0, prevent_default = 1, toggle_fullscreen = 2, screenshot = 3 };

}  // namespace

extern "C" {

// A key went down: key is KeyboardEvent.key, modifiers Shift 1, Ctrl 2, Alt 4.
EMSCRIPTEN_KEEPALIVE int web_key_down(const char* key, int modifiers) {
    const zorblane::KeyModifiers held{(modifiers & 1) != 0, (modifiers & 4) != 0,
                                      (modifiers & 2) != 0};
    zorblane::BrowserKey mapped = zorblane::map_browser_key(key, held);
    switch (mapped.action) {
        case zorblane::BrowserKeyAction::key:
            keys.push(std::move(mapped.text));
            break;
        case zorblane::BrowserKeyAction::toggle_fullscreen:
            return toggle_fullscreen;
        case zorblane::BrowserKeyAction::screenshot:
            return screenshot;
        case zorblane::BrowserKeyAction::none:
            break;
    }
    return mapped.browser_default == zorblane::BrowserDefault::prevented ? prevent_default
                                                                         : browser_acts;
}

// The start-again button.
EMSCRIPTEN_KEEPALIVE void web_start_again() {
    restart_asked = true;
}

}  // extern "C"

int main(int argc, char** argv) {
    const zorblane::PageParameters parameters =
        zorblane::parse_page_parameters(argc > 1 ? argv[1] : "");
    if (!parameters.message.empty()) zorblane::page::show_message(parameters.message);
    for (;;) {
        zorblane::VgaAdapter adapter(parameters.graphics);
        zorblane::WebDisplay display(keys, adapter, parameters.graphics,
                                     parameters.frames_per_second);
        zorblane::page::set_run_ended(false);
        // A shared link's speed: the prompt takes it at once.
        if (parameters.speed_key) keys.push(std::string(1, parameters.speed_key));
        zorblane::run_demo(adapter, display);
        zorblane::page::set_run_ended(true);
        // The last screen stays until Enter or the button asks for a fresh run.
        restart_asked = false;
        for (;;) {
            std::optional<std::string> key = keys.take();
            if (restart_asked || (key && *key == "\r")) break;
            if (!key) zorblane::page::wait_for_input();
        }
        keys.clear();
    }
}
