// Which points of a curve the companions' fits compare: a rule of the problem alone, of the
// points' values and order, never of a simulation. Point 0 is the curve's start (S = S0 there,
// by definition), and a concentration of 0 or below marks a point that was not measured.
//
// The fit programs compare the same points, but only those their fixed step reaches (a time
// not after the point before is never reached, nor is any point after it): the companions'
// exact curves reach every time, so a read the fit program cannot reach is still compared by
// their fits, and the report says which reads the fit program leaves out.
#pragma once

// Whether point i, of measured value `value` at `elapsed` after point 0, enters the companions'
// sum of squares: a read before the start of the reaction (or at no time at all) has no value
// of the law to be compared with.
bool compared_point(int i, double value, double elapsed);

// The same where the values are a signal whose zero is not the substrate's (a product's curve,
// whose file holds S0 - P / n, or a curve with a fitted baseline): every read with a number.
bool compared_as_signal(int i, double value, double elapsed);

// Whether the fit program compares point i: the same rule, for a point its fixed step reached
// (`reached`: the points it sampled, point 0 included).
bool fit_program_compares(int i, int reached, double value);
