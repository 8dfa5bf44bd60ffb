#include "gfx/surface.h"

#include <SDL_image.h>

#include "artwork/colours.h"

SDL_Surface* screen = nullptr;

bool StartVideo(int width, int height, int depth, Uint32 flags, std::string& error) {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        error = std::string("Unable to init SDL: ") + SDL_GetError();
        return false;
    }
    screen = SDL_SetVideoMode(width, height, depth, flags);
    if (screen == nullptr) {
        error = "Unable to set " + std::to_string(width) + "x" + std::to_string(height) + " video: " + SDL_GetError();
        SDL_Quit();
        return false;
    }
    return true;
}

void StopVideo() {
    screen = nullptr;
    SDL_Quit();
}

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
    SDL_FillRect(s, nullptr, 0);
}

void ClearRect(SDL_Surface* s, SDL_Rect r) {
    SDL_FillRect(s, &r, 0);
}

void BlitAt(SDL_Surface* src, int x, int y) { BlitOnto(screen, src, x, y); }

void BlitOnto(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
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

SDL_Surface* CreateRGBASurface(int w, int h, int depth) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, depth, 0x000000FF, 0x0000FF00, 0x00FF0000,
                                0xFF000000);
}
