// SPDX-License-Identifier: MIT
// Shared set-up for the toolkit tests: the dummy 800 x 600 x 32 screen and
// scratch directories.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/pixels.h"
#include "gfx/surface.h"

// Starts the 800 x 600 x 32 video mode only once per process and then refreshes the global screen
// from SDL's video surface. The ASSERT_TRUE inside this void helper ends only the helper on
// failure, so a failed start still reaches the screen assignment, which is then null.
inline void EnsureScreen() {
    if (!SDL_GetVideoSurface()) {
        // The 0 for overwrite keeps any driver already named in the environment, so dummy is only
        // a default.
        setenv("SDL_VIDEODRIVER", "dummy", 0);  // never fall back to the text-mode driver
        std::string error;
        ASSERT_TRUE(StartVideo(800, 600, 32, SDL_FULLSCREEN, error)) << error;
    }
    screen = SDL_GetVideoSurface();
}

class ScratchDir {
public:
    // mkdtemp rewrites the XXXXXX in place and needs a writable, null-terminated buffer, hence the
    // copy into a vector. On failure path_ stays empty, which the tests check with
    // ASSERT_FALSE(path().empty()).
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "gfxtest.XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data())) path_ = buf.data();
    }
    ~ScratchDir() {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing if removal fails.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    void Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
        std::ofstream out(path_ + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    void Write(const std::string& name, const std::string& text) const {
        Write(name, std::vector<unsigned char>(text.begin(), text.end()));
    }

private:
    std::string path_;
};

// A surface in the screen's format (the editor's display format).
inline SDL_Surface* MakeDisplaySurface(int w, int h) {
    SDL_Surface* tmp = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00,
                                            0x000000FF, 0);
    // SDL_DisplayFormat converts to the current screen's format, so EnsureScreen must have run
    // first.
    SDL_Surface* s = SDL_DisplayFormat(tmp);
    SDL_FreeSurface(tmp);
    return s;
}

// The value is mapped in s's own format, so it only compares equal to pixels of surfaces that
// share that format.
inline Uint32 Rgb(SDL_Surface* s, Uint8 r, Uint8 g, Uint8 b) { return SDL_MapRGB(s->format, r, g, b); }
