// SPDX-License-Identifier: GPL-2.0-or-later
// frame_trace DIGIT FRAMES [PRESENT]: the traced run's picture hashes, one line a present, or with
// PRESENT that one picture serialized. Built for node by the WebAssembly build.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frame_trace.h"

int main(int argc, char** argv) {
    if (argc < 3 || argv[1][0] < '1' || argv[1][0] > '9') {
        std::fprintf(stderr, "usage: frame_trace DIGIT FRAMES [PRESENT]\n");
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    const int wanted = argc > 3 ? std::atoi(argv[3]) : 0;
    zorblane::testing::run_traced(argv[1][0], frames, [&](int present, const auto& screen) {
        if (wanted == 0) {
            std::printf("%d %016" PRIx64 "\n", present, zorblane::testing::picture_hash(screen));
        } else if (present == wanted) {
            std::printf("%s\n", zorblane::testing::serialized(screen).c_str());
        }
    });
    std::fflush(stdout);
    return 0;
}
