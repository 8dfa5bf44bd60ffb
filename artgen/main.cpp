// SPDX-License-Identifier: MIT
// artgen <outdir> <font.ttf>: writes every picture, the player colours and
// the bitmap font the editor reads, the same bytes on every run.
// artgen --icons <outdir>: writes the desktop icon, hicolor/NxN/apps/mapeditor.png.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "artgen/font_sheet.h"
#include "artgen/icon.h"
#include "artgen/screens.h"
#include "artgen/text.h"
#include "artgen/tiles.h"
#include "artwork/artwork_files.h"

namespace {

// A folder that already exists is accepted.
bool MakeDir(const std::string& path) { return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST; }

int Fail(const std::string& what) {
    std::fprintf(stderr, "artgen: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The icon mode is checked before the general argument count, needs no font and writes nothing
    // else.
    if (argc == 3 && std::string(argv[1]) == "--icons") {
        if (!art::WriteIcons(argv[2], "mapeditor")) return Fail(std::string("cannot write the icons under ") + argv[2]);
        return 0;
    }
    if (argc != 3) return Fail("usage: artgen <outdir> <font.ttf> | artgen --icons <outdir>");
    const std::string out = argv[1];
    // The parent is created before its subfolders, because mkdir makes one level only.
    if (!MakeDir(out) || !MakeDir(out + "/" + terrainFolder) || !MakeDir(out + "/" + fontFolder))
        return Fail("cannot create the folders under " + out);

    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0) return Fail("cannot start FreeType");
    // The one face opened here serves the text drawn into the pictures and the bitmap font sheet.
    if (FT_New_Face(library, argv[2], 0, &face) != 0) return Fail(std::string("cannot open the font ") + argv[2]);

    // The tiles are kept after they are written, because the intro picture is built from them.
    art::Image tiles[art::kTileCount];
    for (int i = 0; i < art::kTileCount; ++i) {
        tiles[i] = art::MakeTile(i);
        std::string path = out + "/" + TerrainFile(i);
        if (!art::WritePng(path, tiles[i])) return Fail("cannot write " + path);
    }
    if (!art::WritePng(out + "/" + posrectFile, art::MakePosRect())) return Fail(std::string("cannot write ") + posrectFile);

    art::TextPainter text(face);
    if (!art::WritePng(out + "/" + guiFile, art::MakeGui(text))) return Fail(std::string("cannot write ") + guiFile);
    if (!art::WritePng(out + "/" + introFile, art::MakeIntro(text, tiles)))
        return Fail(std::string("cannot write ") + introFile);
    if (!art::WritePlayerColours(out + "/" + playerColoursFile))
        return Fail(std::string("cannot write ") + playerColoursFile);

    art::FontSheet sheet;
    std::string error;
    // The sheet is built last; its own reason for failing is printed as it stands.
    if (!art::BuildFontSheet(face, sheet, error)) return Fail(error);
    if (!art::WriteFontFiles(out + "/" + fontFolder, sheet)) return Fail("cannot write the font files");

    // The face is released before the library that owns it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
