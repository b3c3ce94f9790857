// The reader of mechanism files (the format is docs/09-mechanisms.md). One statement a line, a
// line ending in '\' continued on the next, '#' starting a comment:
//
//   title TEXT
//   constant NAME = NUMBER [held | per group]     (unmarked: fitted, one value for all curves)
//   A + 2 B <=> C : kf kb          A -> B + C : k        (mass action)
//   dX/dt = EXPRESSION             rate NAME = EXPRESSION (rate expressions, muParser)
//   derived NAME = EXPRESSION      derived EXPRESSION     (of the constants)
//   initial X = S0 | enzyme | column "HEADER" | NUMBER | CONSTANT
//   observe substrate|product|SPECIES_ID = LINEAR COMBINATION OF SPECIES
//
// Every fault is one line naming the file and the line and what was expected
// (formats::InputError), and the file is refused whole.
#pragma once

#include <string>

#include "mechanism/mechanism.h"

// A file larger than this is not a mechanism: refused before it is read.
constexpr std::size_t MAX_MECHANISM_BYTES = 1u << 20;
// Coefficients of a reaction's species, also their orders in its rate, run from 1 to this.
constexpr int MAX_COEFFICIENT = 9;

// `file` names the text in messages.
Mechanism read_mechanism(const std::string& text, const std::string& file);

// The file at `path`, read whole; a file that cannot be read is an InputError too.
Mechanism read_mechanism_file(const std::string& path);
