// How far the programs reach, in one place: the fit programs' fixed step and the curves and
// points they read, and the whole plate the companions' copies of their engine are built for.
#pragma once

// The fit programs integrate every curve at this fixed step, in the curve files' time unit,
// the first FIT_PROGRAM_START_UP_STEPS of them at once (no point is sampled inside them).
constexpr double FIT_PROGRAM_STEP = 0.01;
constexpr int FIT_PROGRAM_START_UP_STEPS = 4;
// What the fit programs read: 16 curves of 256 points.
constexpr int FIT_PROGRAM_PLOTS = 16;
constexpr int FIT_PROGRAM_POINTS = 256;
// A 384-well plate of up to 1,024 points a curve: the size of the fit programs' records and
// engine as the companions build them (VELKOR_PLATE), to make a fit program's fit again.
constexpr int PLATE_PLOTS = 384;
constexpr int PLATE_POINTS = 1024;
