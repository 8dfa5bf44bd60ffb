// SPDX-License-Identifier: MIT
// A drawing library whose table is laid out otherwise than mapeditor-tool's:
// what a later version of the library might hand out. Read as this
// version's table, its first member would be a function at address 2.
#include <cstdint>

namespace {

const uintptr_t laterTable[8] = {2, 0, 0, 0, 0, 0, 0, 0};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* MapDrawingLibrary() { return laterTable; }
