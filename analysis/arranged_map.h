// SPDX-License-Identifier: MIT
// What map makers ask of the generator beyond size, players and water:
// symmetric maps, teams, and refusing at once what an estimate already shows
// to be out of reach.
//
// A symmetric map is made of one piece the generator makes as it makes any
// map (a half, or one player's slice) and copies of it by isometries of the
// staggered grid, so that every slope, landmass and distance of the piece is
// found again in each copy:
// - rotate: the map repeats every width / players columns round the wrap;
//   the slice is made as a map of its own that wraps at its width, so its
//   copies meet seam to seam as it meets itself;
// - mirror: x -> (width - x) mod width, a reflection about the columns 0
//   and width / 2 (the neighbour steps are symmetric in x); the half is made
//   as a map width / 2 wide that wraps, column width / 2 a copy of column 0.
#pragma once

#include <cstddef>
#include <string>

#include "analysis/map_generator.h"

// Reads "none", "mirror" or "rotate".
bool ParseSymmetry(const std::string& name, Symmetry& symmetry);
const char* SymmetryName(Symmetry symmetry);

// The cell the mirror takes `cell` to.
size_t MirrorCell(GridSize grid, size_t cell);
// The cell `columns` (even) to the right of `cell`, round the wrap.
size_t ShiftedCell(GridSize grid, size_t cell, int columns);

// False with the reason when the request cannot be met and that shows
// without a try: too little land for its sites, teams that do not divide the
// players, sizes a symmetry cannot serve (naming the nearest that work).
bool HasRoomFor(const GenerateRequest& request, std::string& why);

// The most tries the generator makes at `request`: a budget of cells worked,
// each try's cells counted once and an eighth again for every site (the
// measures and the evening walk round each), so that a refusal costs about
// the same CPU whatever the players and the same tries on every machine.
// Never fewer than 9 (the largest maps have no more), nor fewer than 8 sites
// on 64 x 64 are given today.
int MostAttempts(const GenerateRequest& request);

// Whether the request is made here rather than by the generator alone: a
// symmetry, or continents for teams (the generator groups the sites of its
// continents by the nearest, and the team layout puts teammates nearest, so
// the map is checked for a landmass per team and made again when not).
bool IsArranged(const GenerateRequest& request);

// A map IsArranged asks for: with request.symmetry, the sites of each copy
// owned by their players; false with the reason when no try made one.
bool GenerateArrangedMap(const GenerateRequest& request, SizedMap& out, std::string& why);
