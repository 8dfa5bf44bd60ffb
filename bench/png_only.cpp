// SPDX-License-Identifier: MIT
// The yardstick of mapeditor-tool's start-up: a program linked to libpng alone,
// which says libpng's version and ends.
#include <png.h>

#include <cstdio>

int main() {
    std::printf("libpng %s\n", png_get_libpng_ver(nullptr));
    return 0;
}
