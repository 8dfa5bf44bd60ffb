// SPDX-License-Identifier: MIT
#include "gfx/surface.h"

#include <SDL_image.h>

#include <cstdlib>
#include <cstring>

#include "artwork/colours.h"

// StartVideo sets this and StopVideo sets it back to null; every blit onto the screen needs
// StartVideo first.
SDL_Surface* screen = nullptr;
int (*FlipScreen)(SDL_Surface*) = SDL_Flip;

namespace {

// Starts SDL's video. When SDL_VIDEODRIVER names no driver, SDL 1.2 falls
// back to a text-mode driver where no display is; libcaca's silent "null"
// output keeps that one from taking over the terminal meanwhile.
int InitVideo(bool driverAsked) {
    if (driverAsked) return SDL_Init(SDL_INIT_VIDEO);
    const char* outputBefore = std::getenv("CACA_DRIVER");
    // The value is copied because setenv may invalidate the string getenv returned.
    const std::string kept = outputBefore != nullptr ? outputBefore : "";
    setenv("CACA_DRIVER", "null", 1);
    const int status = SDL_Init(SDL_INIT_VIDEO);
    // The environment is restored as it was: the old value is put back, or the variable is removed
    // if it was not set.
    if (outputBefore != nullptr) {
        setenv("CACA_DRIVER", kept.c_str(), 1);
    } else {
        unsetenv("CACA_DRIVER");
    }
    return status;
}

// The names are compared with what SDL_VideoDriverName writes.
bool IsTextModeDriver(const char* name) { return std::strcmp(name, "caca") == 0 || std::strcmp(name, "aalib") == 0; }

}  // namespace

bool StartVideo(int width, int height, int depth, Uint32 flags, std::string& error) {
    // The variable counts as asked for whenever it is set, even to an empty string.
    const bool driverAsked = std::getenv("SDL_VIDEODRIVER") != nullptr;
    if (InitVideo(driverAsked) < 0) {
        error = std::string("Unable to init SDL: ") + SDL_GetError();
        return false;
    }
    const std::string noVideo = "Unable to set " + std::to_string(width) + "x" + std::to_string(height) + " video: ";
    // The buffer starts empty, so if no name is written the strcmp calls see "" and the driver
    // does not count as text mode.
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    if (!driverAsked && IsTextModeDriver(driver)) {
        error = noVideo + "no graphical display, only SDL's text-mode driver " + driver;
        // SDL_Quit undoes the SDL_Init above before failure is reported.
        SDL_Quit();
        return false;
    }
    screen = SDL_SetVideoMode(width, height, depth, flags);
    if (screen == nullptr) {
        error = noVideo + SDL_GetError();
        SDL_Quit();
        return false;
    }
    return true;
}

void StopVideo() {
    screen = nullptr;
    SDL_Quit();
}

// Each value wraps to 16 bits: x = 70000 gives 4464, and x = -1 goes through Uint16 65535 to
// Sint16 -1.
SDL_Rect MakeRect(int x, int y, int w, int h) {
    SDL_Rect r;
    // Conversions to the narrower field types keep the low 16 bits.
    r.x = static_cast<Sint16>(static_cast<Uint16>(x));
    r.y = static_cast<Sint16>(static_cast<Uint16>(y));
    r.w = static_cast<Uint16>(w);
    r.h = static_cast<Uint16>(h);
    return r;
}

SDL_Surface* LoadPicture(const char* fileName) {
    SDL_Surface* loaded = IMG_Load(fileName);
    // The loaded surface is freed whether or not conversion succeeds; a failure at either step
    // yields null.
    if (!loaded) return nullptr;
    SDL_Surface* converted = SDL_DisplayFormat(loaded);
    SDL_FreeSurface(loaded);
    return converted;
}

void SetMagentaKey(SDL_Surface* s) {
    // Run-length encoded: a blit skips the transparent runs whole instead of
    // testing every pixel. Pixel access goes through SDL_LockSurface, which
    // hands out the decoded pixels.
    SDL_SetColorKey(s, SDL_SRCCOLORKEY | SDL_RLEACCEL, SDL_MapRGB(s->format, keyColour.r, keyColour.g, keyColour.b));
}

void ClearSurface(SDL_Surface* s) {
    // A null rectangle fills the whole surface.
    SDL_FillRect(s, nullptr, 0);
}

void ClearRect(SDL_Surface* s, SDL_Rect r) {
    SDL_FillRect(s, &r, 0);
}

void BlitAt(SDL_Surface* src, int x, int y) { BlitOnto(screen, src, x, y); }

void BlitOnto(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
    // SDL takes only the position from the destination rectangle and clips the blit itself, so the
    // zero size does not matter.
    SDL_Rect to = MakeRect(x, y, 0, 0);
    SDL_BlitSurface(src, nullptr, dst, &to);
}

void BlitPart(SDL_Surface* src, int x, int y, int w, int h, int srcX, int srcY) {
    BlitRegion(screen, src, x, y, w, h, srcX, srcY);
}

void BlitRegion(SDL_Surface* dst, SDL_Surface* src, int x, int y, int w, int h, int srcX, int srcY) {
    SDL_Rect from = MakeRect(srcX, srcY, w, h);
    SDL_Rect to = MakeRect(x, y, 0, 0);
    SDL_BlitSurface(src, &from, dst, &to);
}

void LockScreen() {
    if (SDL_MUSTLOCK(screen)) SDL_LockSurface(screen);
}

void UnlockScreen() {
    if (SDL_MUSTLOCK(screen)) SDL_UnlockSurface(screen);
}

// The surface lives in system memory; the masks put red in the lowest bits and alpha in the
// highest.
SDL_Surface* CreateRGBASurface(int w, int h, int depth) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, depth, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                0xFF000000);
}
