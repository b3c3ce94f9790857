// Every tolerance of the companions' fits, in one place. The curves are exact (model/), so the
// fits can be converged far below any noise: every figure a report prints is then the
// optimum's to all its digits, whatever the time unit or the start.
#pragma once

// Confidence level of every interval and bound.
constexpr double CONFIDENCE = 0.95;

// Levenberg-Marquardt (statistics/levenberg_marquardt.h).
// Damping at the start, relative to Marquardt's scaling diag(J^T J).
constexpr double FIRST_DAMPING = 1e-3;
// Damping past which no step is worth trying: a tiny move along the gradient.
constexpr double MOST_DAMPING = 1e12;
// Jacobians worked out at the most in one fit.
constexpr int MOST_ITERATIONS = 200;
// Converged: the undamped (Gauss-Newton) step promises to lower RSS by less than this fraction
// of it, |P r|^2 < RSS_CONVERGED |r|^2 with P the projection on J's columns. Each constant is
// then within 1e-10 of a standard error of the optimum, times sqrt(n). With an analytic Jacobian
// and exact curves this is reached in a few quadratic steps.
constexpr double RSS_CONVERGED = 1e-20;
// Where rounding stops every step first (an ill-conditioned fit, or very many points), the fit
// has converged if the undamped step promises less than the sum of squares' own rounding error
// (statistics/levenberg_marquardt.cpp works it out from the residuals and the data).
// The damping of the undamped step: none to speak of, enough to keep a rank-deficient
// Jacobian's step finite.
constexpr double GAUSS_NEWTON_DAMPING = 1e-20;

// Rank: a column of the Jacobian, scaled to unit length, that keeps less than this length once
// the columns before it are taken out is a combination of them: its constant is not determined
// by the data (statistics/blocked_least_squares.h). Far above rounding (1e-16), far below any
// constant the data do determine.
constexpr double RANK_TOLERANCE = 1e-8;

// A limit of a law (a divisor at infinity, Km at 0 or beyond every concentration) is tried when
// the fit carries the constant past LIMIT_TRY times the concentrations (or below their
// LIMIT_TRY-th part), and taken where the law there fits at least as well. A Michaelis constant
// held at its first-order limit is held at RUN_OFF times the largest concentration: there the
// law differs from its limit by less than a billionth of any rate.
constexpr double LIMIT_TRY = 10.0;
constexpr double RUN_OFF = 1e9;

// Profile intervals (statistics/profile_interval.h). An end is resolved to EXACT_BITS bits of
// its value where the sum of squares is computed afresh at each point (the fit programs' own
// fit, or a profile minimised as tightly as the fit); the search goes up to UNBOUNDED_ABOVE
// times the value (or, where the value is 0 or may change sign, its scale) before a side is
// called unbounded.
constexpr int EXACT_BITS = 30;
constexpr double UNBOUNDED_ABOVE = 1e6;

// A standard error is quoted beside a profile interval only where the interval agrees with it:
// each side of the interval between 1 / SE_AGREEMENT and SE_AGREEMENT times t(0.975) se. Beyond,
// the curvature at the optimum says nothing of the interval, and the interval alone is given.
constexpr double SE_AGREEMENT = 4.0;

// Two starts reached the same optimum where their sums of squares differ by less than this
// share: far above the fits' convergence (RSS_CONVERGED), far below any other optimum's gap.
constexpr double STARTS_AGREE = 1e-8;
