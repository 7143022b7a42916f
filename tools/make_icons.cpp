// SPDX-License-Identifier: GPL-2.0-or-later
// Build-time tool: writes the program's icon at each size given as a PNG, in the layout of the
// hicolor icon theme: OUTPUT/<size>x<size>/apps/zorblane.png.
//   make_icons OUTPUT SIZE...
#include <cstdio>
#include <filesystem>
#include <string>

#include "demo/icon_picture.h"
#include "display/common/png_file.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icons OUTPUT SIZE...\n");
        return 2;
    }
    try {
        for (int i = 2; i < argc; ++i) {
            const int size = std::stoi(argv[i]);
            const std::string name = std::to_string(size) + "x" + std::to_string(size);
            const std::filesystem::path folder = std::filesystem::path(argv[1]) / name / "apps";
            std::filesystem::create_directories(folder);
            zorblane::write_png(folder / "zorblane.png", zorblane::icon_image(size));
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_icons: %s\n", error.what());
        return 1;
    }
    return 0;
}
