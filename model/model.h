// A model of an experiment as it was run, as a value: the law, the curves with their compared
// points, what was observed of each, and which constants the fit moves. Its evaluation at a set
// of constants (model/curve_residuals.h) is a pure function; any thread may evaluate any model.
//
// The value the model gives for a compared point of curve c at time t is
//
//   y = phi c(S) + b_c,   c(S) = S (the substrate measured) or n (S0_c - S) (a product),
//   S = S(t + t0; k_g(c), S0_c),
//
// with k_g the law's constants of the curve's group (Vmax = kcat [E]_c where the enzyme's
// concentration is given), S0_c the curve's initial concentration (its nominal value, or
// fitted), b_c its baseline (0, or fitted), t0 the dead time between the start of the reaction
// and time 0 of the data (0, or fitted, shared), and phi the signal's factor relative to the one
// the data were converted with (1, or fitted, shared).
//
// For a mechanism (model/mechanism_curve.h) c(S) is what the curve observes of the species,
// blank + sum f_s X_s(t + t0), the species integrated from the curve's initial concentrations
// (S0_c for those that start at S0); k_g are the mechanism's fitted constants, each either one
// per group or one shared by every group (then at the shared level, after the groups').
#pragma once

#include <Eigen/Dense>
#include <string>
#include <vector>

#include "model/law.h"

enum class Observed { SUBSTRATE, PRODUCT };

struct ModelCurve {
    std::string name;  // the curve file, for messages
    double s0 = 0.0;   // the nominal initial concentration
    // The compared points: time from time 0 of the data, the measured value (of what was
    // observed, in concentration units), and the point's number in its curve file.
    std::vector<double> t, y;
    std::vector<int> point;
    Observed observed = Observed::SUBSTRATE;
    double stoichiometry = 1.0;  // n: product formed per substrate consumed
    double enzyme = 0.0;         // [E], used where the model fits kcat; 0: not given
    int group = 0;
    // Of a mechanism's curve (LawForm::MECHANISM, model/mechanism_curve.h): each species'
    // concentration at time 0 where it is the curve's own (its enzyme's, a column of the
    // layout's, a number), in the mechanism's order; and what the curve observes,
    // observation_offset + sum observation[s] species s. A well whose several species were
    // measured is one curve per species.
    std::vector<double> initial;
    std::vector<double> observation;
    double observation_offset = 0.0;
};

// What the fit may move besides the law's constants: each switched on by a report option.
struct ObservationOptions {
    bool fit_s0 = false;      // each curve's S0
    bool baseline = false;    // each curve's offset of the signal
    bool dead_time = false;   // one shared t0 >= 0
    bool fit_factor = false;  // one shared factor of the signal
    bool kcat = false;        // constant 1 is kcat, Vmax = kcat [E] curve by curve
    // The maximal rate's parameter is its ratio to the Michaelis constant (kcat / Km, or
    // Vmax / Km): the specificity, profiled as a constant of its own.
    bool specificity = false;
};

// The rest of a larger model, where a part of it is fitted alone: the sum of squares of the
// other part as a quadratic in the shared constants p, |r0 - R (p - centre)|^2, their own
// constants re-optimised at each p (the Schur complement of their rows at the optimum).
struct SharedPrior {
    std::vector<int> parameters;  // the shared constants p, indices of this model
    Eigen::MatrixXd R;
    Eigen::VectorXd r0;
    std::vector<double> centre;

    bool empty() const { return parameters.empty(); }
};

// The constants of a model, each one value of the vector the evaluation takes.
enum class ParameterKind { LAW, S0, BASELINE, DEAD_TIME, FACTOR };

struct Parameter {
    ParameterKind kind;
    int constant = -1;  // LAW: its index in the law
    int group = -1;     // LAW: its group
    int curve = -1;     // S0, BASELINE: its curve
    std::string name;   // "Km", "kcat", "S0", "baseline", "t0", "factor"
    // Lower bound of the values the model is defined for (S0 > 0, Km >= 0, a divisor > 0 ...),
    // and whether the bound itself is open; -infinity where there is none.
    double lower;
    bool lower_open;
};

// The three levels of the constants, by the residuals they touch: a curve's own (its S0 and
// baseline), its group's (the law's constants), and the shared ones (t0, the factor). The
// statistics use this structure for blocked solves.
enum class Level { CURVE, GROUP, SHARED };

struct Model {
    Law law;
    std::vector<ModelCurve> curves;
    std::vector<std::string> groups;  // one name per group; one empty name without groups
    ObservationOptions options;
    SharedPrior prior;  // none where the model is a whole experiment

    // The layout, made by make_model: every parameter, and where each curve finds its own.
    std::vector<Parameter> parameters;
    std::vector<std::vector<int>> law_parameters;       // [group][j]
    std::vector<int> s0_parameter, baseline_parameter;  // per curve; -1 where not fitted
    std::vector<std::vector<int>> group_curves;         // [group]: its curves, in order
    int dead_time_parameter = -1, factor_parameter = -1;
    // A dead time was asked for but is held at 0: with each S0 fitted it only renames S0
    // (see experiment_model).
    bool dead_time_held = false;
    // The threads one evaluation of the model may spread its curves over: 1 but where the
    // analysis gives a mechanism's fit its budget here (an integrated curve costs a millisecond
    // or so) instead of to the fit's starts and profiles, so that the two never multiply.
    int evaluation_threads = 1;

    int size() const { return static_cast<int>(parameters.size()); }
    Level level(int parameter) const;
    int points() const;  // compared points over all curves
};

// The model of these curves, with one parameter per group for each constant of the law and the
// nuisance constants `options` switches on, laid out curve constants first, then the groups',
// then the shared ones. A curve's group must be below groups.size().
Model make_model(const Law& law, std::vector<ModelCurve> curves, std::vector<std::string> groups,
                 const ObservationOptions& options);

// The starting values: the law's constants as given (the same for every group), each curve's
// nominal S0, baselines and t0 at 0, the factor at 1.
std::vector<double> start_values(const Model& model, const std::vector<double>& law_constants);

// "Km", "Km (variant A)", "S0 (A1.txt)": a parameter's name for people.
std::string parameter_label(const Model& model, int parameter);

// The model of one group's curves alone, with the shared constants; `original[k]` is the index
// in `model` of the part's parameter k.
struct ModelPart {
    Model model;
    std::vector<int> original;
};
ModelPart group_part(const Model& model, int group);

// The law's constant of that role in a group, -1 where the law has none.
int law_parameter(const Model& model, int group, ConstantRole role);
