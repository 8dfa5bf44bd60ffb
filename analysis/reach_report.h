// SPDX-License-Identifier: MIT
// The reach profile, territory flat land and thin connections as `balance`
// prints them: lines of text after its table, or fields of its JSON object.
#pragma once

#include <string>

#include "analysis/fairness.h"

// The lines that follow the ratios of the text report (for two sites or more).
std::string FormatReachText(GridSize grid, const Fairness& fairness, const Reach& reach);
// The fields `"reach"`, `"profile"`, `"territoryFlatRatio"` and
// `"thinConnections"`, each on a line of its own indented by two, joined by
// commas, with no comma after the last.
std::string FormatReachJson(GridSize grid, const Fairness& fairness, const Reach& reach);
