// SPDX-License-Identifier: MIT
#include "gfx/pixels.h"

#include <cstring>

#include "artwork/colours.h"
#include "gfx/surface.h"

namespace {

// The byte offset is y rows of pitch plus x pixels of BytesPerPixel, computed in ptrdiff_t so
// large surfaces do not overflow int; with a pitch of 3200 (800 pixels of 4 bytes), (10, 2) lands
// at 2 x 3200 + 10 x 4 = 6440.
Uint8* PixelAddress(SDL_Surface* s, int x, int y) {
    return static_cast<Uint8*>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch +
           static_cast<ptrdiff_t>(x) * s->format->BytesPerPixel;
}

// Only surfaces SDL_MUSTLOCK marks are locked, and the lock's result is not checked; each call is
// paired with UnlockIfNeeded on the same surface.
void LockIfNeeded(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
}

void UnlockIfNeeded(SDL_Surface* s) {
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

}  // namespace

Uint32 ReadPixel(SDL_Surface* s, int x, int y) {
    const Uint8* p = PixelAddress(s, x, y);
    switch (s->format->BytesPerPixel) {
        case 1:
            return *p;
        case 2: {
            Uint16 v;
            std::memcpy(&v, p, sizeof v);  // rows of odd pitch leave words unaligned
            return v;
        }
        case 3:
            // Least significant byte first whatever SDL's byte order says.
            return p[0] | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16);
        case 4: {
            Uint32 v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        default:
            return 0;
    }
}

void WritePixel(SDL_Surface* s, int x, int y, Uint32 value) {
    Uint8* p = PixelAddress(s, x, y);
    switch (s->format->BytesPerPixel) {
        case 1:
            *p = static_cast<Uint8>(value);
            break;
        case 2: {
            Uint16 v = static_cast<Uint16>(value);
            std::memcpy(p, &v, sizeof v);
            break;
        }
        case 3:
            p[0] = static_cast<Uint8>(value);
            p[1] = static_cast<Uint8>(value >> 8);
            p[2] = static_cast<Uint8>(value >> 16);
            break;
        case 4:
            std::memcpy(p, &value, sizeof value);
            break;
        default:
            break;
    }
}

// The marker is looked for in src but written into the copy at the same coordinates, so `colour`
// must already be a value in the copy's display format; the two surfaces have the same width and
// height.
SDL_Surface* ReplaceColour(SDL_Surface* src, Uint32 colour) {
    // The display-format copy keeps src's colour key, so magenta stays transparent.
    SDL_Surface* copy = SDL_DisplayFormat(src);
    if (!copy) return nullptr;
    LockIfNeeded(src);
    LockIfNeeded(copy);
    // This is mapped in src's format because it is compared against src's raw pixel values.
    const Uint32 marker = SDL_MapRGB(src->format, markerColour.r, markerColour.g, markerColour.b);
    for (int x = 0; x < src->w; ++x) {
        for (int y = 0; y < src->h; ++y) {
            if (ReadPixel(src, x, y) == marker) WritePixel(copy, x, y, colour);
        }
    }
    UnlockIfNeeded(copy);
    UnlockIfNeeded(src);
    return copy;
}

SDL_Surface* MakeShadow(SDL_Surface* src, Uint32 key) {
    SDL_Surface* copy = SDL_DisplayFormat(src);
    if (!copy) return nullptr;
    const Uint32 black = SDL_MapRGB(copy->format, 0, 0, 0);
    // Alpha 128 makes every blit of the shadow half transparent.
    SDL_SetAlpha(copy, SDL_SRCALPHA | SDL_RLEACCEL, 128);
    // This key value is written into src where the key was found and into the copy everywhere
    // outside the shadow.
    const Uint32 clear = copy->format->colorkey;

    // The copy was taken first, so it still holds the key pixels removed here.
    LockIfNeeded(src);
    // The copy's size bounds the loop over src; the two sizes are equal.
    for (int x = 0; x < copy->w; ++x) {
        for (int y = 0; y < copy->h; ++y) {
            if (ReadPixel(src, x, y) == key) WritePixel(src, x, y, clear);
        }
    }
    UnlockIfNeeded(src);

    LockIfNeeded(copy);
    for (int x = 0; x < copy->w; ++x) {
        for (int y = 0; y < copy->h; ++y) {
            // A pixel equal to `key` becomes black and anything else becomes the colour key, so
            // only the key pixels remain visible.
            WritePixel(copy, x, y, ReadPixel(copy, x, y) == key ? black : clear);
        }
    }
    UnlockIfNeeded(copy);
    return copy;
}

// MakeShadow clears the cyan pixels in the image itself, so the image is changed by this call. The
// shadow is blitted first so that the image lies on top of it.
SDL_Surface* DrawWithShadow(SDL_Surface* image) {
    const Uint32 cyan = SDL_MapRGB(image->format, 0, 255, 255);
    SDL_Surface* shadow = MakeShadow(image, cyan);
    if (shadow) BlitAt(shadow, 0, 0);  // without a shadow the image still goes on screen
    BlitAt(image, 0, 0);
    if (shadow) SDL_FreeSurface(shadow);
    // The flip goes through FlipScreen so a test can catch it.
    FlipScreen(screen);
    return screen;
}
