#include "mechanism/mechanism_solution.h"

#include <cvodes/cvodes.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numeric>
#include <string>

#include "mechanism/expressions.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// CVODES's return for a right-hand side that could not be evaluated but might be at a smaller
// step (a value that is no number): it retries, and gives up in time.
constexpr int RECOVERABLE = 1;

// ---- The right-hand sides ----

// The relative step of the rate expressions' partial derivatives, by four-point central
// differences: about the fifth root of the unit roundoff, which balances their truncation
// error (of order h^4) against rounding (eps / h), to about 1e-12 of the derivative.
constexpr double PARTIAL_STEP = 7e-4;

class System {
  public:
    explicit System(int species)
        : n_(species), jacobian_(static_cast<std::size_t>(species * species)) {}
    virtual ~System() = default;
    // f = dy/dt at (t, y); false where a value is no number.
    virtual bool rates(double t, const double* y, double* f) = 0;
    // J = df/dy at (t, y), row-major.
    virtual const std::vector<double>& jacobian(double t, const double* y) = 0;
    // df/dk_c at (t, y); 0 for c < 0.
    virtual void by_constant(double t, const double* y, int c, double* out) = 0;
    // The parameters' array CVODES is given (the constants, then one slot per sensitivity by
    // an initial value alone, which no rate reads).
    virtual double* parameters() = 0;
    int species() const { return n_; }

  protected:
    int n_;
    std::vector<double> jacobian_;
};

double power(double y, int c) {
    double p = y;
    for (int i = 1; i < c; ++i)
        p *= y;
    return p;
}

// The product of a side's species, each to its coefficient; and its derivative by species s.
double product(const std::vector<ReactionSpecies>& side, const double* y) {
    double p = 1.0;
    for (const ReactionSpecies& r : side)
        p *= power(y[r.species], r.coefficient);
    return p;
}

double product_by(const std::vector<ReactionSpecies>& side, const double* y, int s) {
    double p = 1.0;
    bool present = false;
    for (const ReactionSpecies& r : side) {
        if (r.species == s) {
            present = true;
            p *= r.coefficient * (r.coefficient > 1 ? power(y[s], r.coefficient - 1) : 1.0);
        } else {
            p *= power(y[r.species], r.coefficient);
        }
    }
    return present ? p : 0.0;
}

// v_j = kf prod(left) - kb prod(right),  dy/dt = N v,  N_sj = right coefficient - left; the
// partial derivatives written out.
class MassAction : public System {
  public:
    MassAction(const Mechanism& m, const std::vector<double>& constants, int slots)
        : System(static_cast<int>(m.species.size())),
          m_(m),
          reactions_(static_cast<int>(m.reactions.size())),
          k_(constants) {
        k_.resize(constants.size() + static_cast<std::size_t>(slots), 0.0);
        net_.assign(static_cast<std::size_t>(n_ * reactions_), 0.0);
        for (int j = 0; j < reactions_; ++j) {
            for (const ReactionSpecies& r : m.reactions[j].left)
                net_[r.species * reactions_ + j] -= r.coefficient;
            for (const ReactionSpecies& r : m.reactions[j].right)
                net_[r.species * reactions_ + j] += r.coefficient;
        }
        v_.resize(reactions_);
        dv_.resize(static_cast<std::size_t>(reactions_ * n_));
    }

    double* parameters() override { return k_.data(); }

    bool rates(double /*t*/, const double* y, double* f) override {
        for (int j = 0; j < reactions_; ++j) {
            const Reaction& r = m_.reactions[j];
            v_[j] = k_[r.forward] * product(r.left, y);
            if (r.backward >= 0) v_[j] -= k_[r.backward] * product(r.right, y);
        }
        bool finite = true;
        for (int s = 0; s < n_; ++s) {
            double sum = 0.0;
            for (int j = 0; j < reactions_; ++j)
                sum += net_[s * reactions_ + j] * v_[j];
            f[s] = sum;
            finite = finite && std::isfinite(sum);
        }
        return finite;
    }

    // J = N dv/dy.
    const std::vector<double>& jacobian(double /*t*/, const double* y) override {
        for (int j = 0; j < reactions_; ++j) {
            const Reaction& r = m_.reactions[j];
            for (int s = 0; s < n_; ++s) {
                double d = k_[r.forward] * product_by(r.left, y, s);
                if (r.backward >= 0) d -= k_[r.backward] * product_by(r.right, y, s);
                dv_[j * n_ + s] = d;
            }
        }
        for (int a = 0; a < n_; ++a)
            for (int b = 0; b < n_; ++b) {
                double sum = 0.0;
                for (int j = 0; j < reactions_; ++j)
                    sum += net_[a * reactions_ + j] * dv_[j * n_ + b];
                jacobian_[a * n_ + b] = sum;
            }
        return jacobian_;
    }

    void by_constant(double /*t*/, const double* y, int c, double* out) override {
        std::fill(out, out + n_, 0.0);
        if (c < 0) return;
        for (int j = 0; j < reactions_; ++j) {
            const Reaction& r = m_.reactions[j];
            double dv = 0.0;
            if (r.forward == c) dv += product(r.left, y);
            if (r.backward == c) dv -= product(r.right, y);
            if (dv == 0.0) continue;
            for (int s = 0; s < n_; ++s)
                out[s] += net_[s * reactions_ + j] * dv;
        }
    }

  private:
    const Mechanism& m_;
    int reactions_;
    std::vector<double> k_;
    std::vector<double> net_, v_, dv_;
};

// The rate expressions, compiled over the species, the constants, the parameters' extra
// slots, t, then the helper rates; their partial derivatives by four-point central
// differences (CVODES's own quotients, of order h^2, are too coarse for tolerances of 1e-10).
class Expressions : public System {
  public:
    Expressions(const Mechanism& m, const std::vector<double>& constants, int slots,
                double concentration)
        : System(static_cast<int>(m.species.size())),
          constants_(static_cast<int>(constants.size())),
          time_slot_(n_ + constants_ + slots),
          concentration_(concentration),
          expressions_(variables(m, slots), texts(m), helper_slots(m, time_slot_)) {
        double* v = expressions_.variables();
        std::copy(constants.begin(), constants.end(), v + n_);
        for (const RateExpression& r : m.rates)
            species_.push_back(r.species);
        y_.resize(n_);
        f_.resize(4 * static_cast<std::size_t>(n_));
    }

    double* parameters() override { return expressions_.variables() + n_; }

    bool rates(double t, const double* y, double* f) override {
        std::copy(y, y + n_, expressions_.variables());
        return evaluate(t, f);
    }

    const std::vector<double>& jacobian(double t, const double* y) override {
        std::copy(y, y + n_, y_.begin());
        for (int b = 0; b < n_; ++b) {
            const double scale = std::max(std::fabs(y[b]), concentration_);
            differentiate(t, expressions_.variables() + b, PARTIAL_STEP * scale);
            for (int a = 0; a < n_; ++a)
                jacobian_[a * n_ + b] = derivative_[a];
        }
        return jacobian_;
    }

    void by_constant(double t, const double* y, int c, double* out) override {
        std::fill(out, out + n_, 0.0);
        if (c < 0) return;
        std::copy(y, y + n_, y_.begin());
        double* k = expressions_.variables() + n_ + c;
        differentiate(t, k, PARTIAL_STEP * (*k != 0.0 ? std::fabs(*k) : 1.0));
        std::copy(derivative_.begin(), derivative_.end(), out);
    }

  private:
    static std::vector<std::string> variables(const Mechanism& m, int slots) {
        std::vector<std::string> names;
        for (const MechanismSpecies& s : m.species)
            names.push_back(s.name);
        for (const MechanismConstant& k : m.constants)
            names.push_back(k.symbol);
        for (int i = 0; i < slots; ++i)
            names.push_back("__slot_" + std::to_string(i));
        names.push_back("t");
        for (const RateExpression& r : m.rates)
            if (r.species < 0) names.push_back(r.name);
        return names;
    }

    // Each helper rate is assigned to its variable, after t's.
    static std::vector<int> helper_slots(const Mechanism& m, int time_slot) {
        std::vector<int> slots;
        int helper = time_slot + 1;
        for (const RateExpression& r : m.rates)
            slots.push_back(r.species >= 0 ? -1 : helper++);
        return slots;
    }

    static std::vector<std::string> texts(const Mechanism& m) {
        std::vector<std::string> t;
        for (const RateExpression& r : m.rates)
            t.push_back(r.expression);
        return t;
    }

    // f at the species and constants in the variables now.
    bool evaluate(double t, double* f) {
        expressions_.variables()[time_slot_] = t;
        std::fill(f, f + n_, 0.0);
        const double* values = expressions_.evaluate();
        bool finite = true;
        for (int e = 0; e < expressions_.size(); ++e) {
            finite = finite && std::isfinite(values[e]);
            if (species_[e] >= 0) f[species_[e]] = values[e];
        }
        return finite;
    }

    // df/dx of the variable at x (the species at y_), into derivative_:
    // (8 (f(x + h) - f(x - h)) - (f(x + 2h) - f(x - 2h))) / 12h.
    void differentiate(double t, double* x, double step) {
        std::copy(y_.begin(), y_.end(), expressions_.variables());
        const double at = *x;
        const double h = (at + step) - at;  // a step the doubles hold exactly
        const double offsets[4] = {h, -h, 2.0 * h, -2.0 * h};
        for (int i = 0; i < 4; ++i) {
            *x = at + offsets[i];
            evaluate(t, f_.data() + i * n_);
        }
        *x = at;
        derivative_.resize(n_);
        for (int a = 0; a < n_; ++a)
            derivative_[a] =
                (8.0 * (f_[a] - f_[n_ + a]) - (f_[2 * n_ + a] - f_[3 * n_ + a])) / (12.0 * h);
    }

    int constants_, time_slot_;
    double concentration_;
    CompiledExpressions expressions_;
    std::vector<int> species_;  // per expression: the species it is the rate of, -1 a helper
    std::vector<double> y_, f_, derivative_;
};

// ---- CVODES's callbacks ----

struct Problem {
    System* system;
    const std::vector<SensitivityParameter>* parameters;
    std::vector<double> scratch;
};

int right_hand_side(sunrealtype t, N_Vector y, N_Vector dy, void* data) {
    Problem* p = static_cast<Problem*>(data);
    return p->system->rates(t, N_VGetArrayPointer(y), N_VGetArrayPointer(dy)) ? 0 : RECOVERABLE;
}

int dense_jacobian(sunrealtype t, N_Vector y, N_Vector /*f*/, SUNMatrix J, void* data, N_Vector,
                   N_Vector, N_Vector) {
    Problem* p = static_cast<Problem*>(data);
    const int n = p->system->species();
    const std::vector<double>& jacobian = p->system->jacobian(t, N_VGetArrayPointer(y));
    bool finite = true;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            SM_ELEMENT_D(J, a, b) = jacobian[a * n + b];
            finite = finite && std::isfinite(jacobian[a * n + b]);
        }
    return finite ? 0 : RECOVERABLE;
}

// ys_p' = J ys_p + df/dk_p, every sensitivity at once (J made once).
int sensitivity_rates(int count, sunrealtype t, N_Vector y, N_Vector /*dy*/, N_Vector* ys,
                      N_Vector* dys, void* data, N_Vector, N_Vector) {
    Problem* p = static_cast<Problem*>(data);
    System& system = *p->system;
    const int n = system.species();
    const double* state = N_VGetArrayPointer(y);
    const std::vector<double>& jacobian = system.jacobian(t, state);
    p->scratch.resize(static_cast<std::size_t>(n));
    bool finite = true;
    for (int i = 0; i < count; ++i) {
        const double* s = N_VGetArrayPointer(ys[i]);
        double* out = N_VGetArrayPointer(dys[i]);
        system.by_constant(t, state, (*p->parameters)[i].constant, p->scratch.data());
        for (int a = 0; a < n; ++a) {
            double sum = p->scratch[a];
            for (int b = 0; b < n; ++b)
                sum += jacobian[a * n + b] * s[b];
            out[a] = sum;
            finite = finite && std::isfinite(sum);
        }
    }
    return finite ? 0 : RECOVERABLE;
}

// CVODES reports its failures on stderr unless told otherwise: the caller sees them as NaN.
void silent(int, const char*, const char*, char*, void*) {}

// ---- Ownership of SUNDIALS's objects ----

struct Context {
    SUNContext context = nullptr;
    Context() { SUNContext_Create(nullptr, &context); }
    ~Context() { SUNContext_Free(&context); }
};

struct Integrator {
    void* memory = nullptr;
    N_Vector y = nullptr;
    N_Vector* ys = nullptr;
    int count = 0;
    SUNMatrix matrix = nullptr;
    SUNLinearSolver solver = nullptr;
    ~Integrator() {
        if (ys != nullptr) N_VDestroyVectorArray(ys, count);
        if (y != nullptr) N_VDestroy(y);
        if (solver != nullptr) SUNLinSolFree(solver);
        if (matrix != nullptr) SUNMatDestroy(matrix);
        if (memory != nullptr) CVodeFree(&memory);
    }
};

// |value|, or 1 where that is 0 or no number: the scale of a sensitivity by it.
double scale_of(double value) {
    const double a = std::fabs(value);
    return std::isfinite(a) && a > 0.0 ? a : 1.0;
}

void fill_undefined(MechanismSolution& out, int i) {
    const int n = out.species;
    for (int s = 0; s < n; ++s) {
        out.y[i * n + s] = NaN;
        if (!out.rate.empty()) out.rate[i * n + s] = NaN;
    }
    if (out.sensitivity.empty()) return;
    const int count = static_cast<int>(out.sensitivity.size()) / (out.times * n);
    for (int p = 0; p < count; ++p)
        for (int s = 0; s < n; ++s)
            out.sensitivity[(p * out.times + i) * n + s] = NaN;
}

std::unique_ptr<System> system_of(const Mechanism& m, const std::vector<double>& constants,
                                  int slots, double concentration) {
    if (m.form == MechanismForm::MASS_ACTION)
        return std::make_unique<MassAction>(m, constants, slots);
    return std::make_unique<Expressions>(m, constants, slots, concentration);
}

// The largest initial concentration: the scale of the absolute tolerance and of the steps of
// the partial derivatives by a species; 1 where every species starts at 0.
double concentration_scale(const std::vector<double>& initial) {
    double largest = 0.0;
    for (double c : initial)
        largest = std::max(largest, std::fabs(c));
    return largest > 0.0 && std::isfinite(largest) ? largest : 1.0;
}

}  // namespace

std::vector<double> mechanism_rates(const Mechanism& m, const std::vector<double>& constants,
                                    const std::vector<double>& y, double t) {
    std::vector<double> f(m.species.size());
    system_of(m, constants, 0, concentration_scale(y))->rates(t, y.data(), f.data());
    return f;
}

MechanismSolution solve_mechanism(const Mechanism& m, const MechanismRun& run,
                                  const std::vector<double>& times, bool sensitivities,
                                  bool rates) {
    const int n = static_cast<int>(m.species.size());
    const int count = sensitivities ? static_cast<int>(run.parameters.size()) : 0;
    MechanismSolution out;
    out.species = n;
    out.times = static_cast<int>(times.size());
    out.y.assign(times.size() * n, NaN);
    if (rates) out.rate.assign(times.size() * n, NaN);
    if (count > 0) out.sensitivity.assign(static_cast<std::size_t>(count) * times.size() * n, 0.0);

    // The points in the order of their times; those outside the domain are NaN.
    std::vector<int> order;
    for (int i = 0; i < out.times; ++i)
        if (times[i] >= 0.0 && std::isfinite(times[i]))
            order.push_back(i);
        else
            fill_undefined(out, i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return times[a] < times[b]; });
    out.defined = static_cast<int>(order.size()) == out.times;
    if (order.empty() || n == 0) return out;

    // Each sensitivity by a constant reads it where the rates do; one by an initial value
    // alone gets a slot of its own after the constants, which no rate reads.
    std::vector<int> slot(count);
    int slots = 0;
    for (int p = 0; p < count; ++p)
        slot[p] = run.parameters[p].constant >= 0
                      ? run.parameters[p].constant
                      : static_cast<int>(run.constants.size()) + slots++;
    const double largest = concentration_scale(run.initial);
    std::unique_ptr<System> system = system_of(m, run.constants, slots, largest);
    Problem problem{system.get(), &run.parameters, {}};

    Context context;
    Integrator cv;
    cv.y = N_VNew_Serial(n, context.context);
    double* y = N_VGetArrayPointer(cv.y);
    std::copy(run.initial.begin(), run.initial.end(), y);
    // The points at time 0: the initial values themselves.
    std::vector<double> f(n);
    auto record = [&](int i, double t) {
        for (int s = 0; s < n; ++s)
            out.y[i * n + s] = y[s];
        if (rates) {
            system->rates(t, y, f.data());
            for (int s = 0; s < n; ++s)
                out.rate[i * n + s] = f[s];
        }
        for (int p = 0; p < count; ++p) {
            const double* ys = N_VGetArrayPointer(cv.ys[p]);
            for (int s = 0; s < n; ++s)
                out.sensitivity[(p * out.times + i) * n + s] = ys[s];
        }
    };
    if (count > 0) {
        cv.count = count;
        cv.ys = N_VCloneVectorArray(count, cv.y);
        for (int p = 0; p < count; ++p) {
            N_VConst(0.0, cv.ys[p]);
            for (int s : run.parameters[p].species)
                N_VGetArrayPointer(cv.ys[p])[s] = 1.0;
        }
    }
    std::size_t next = 0;
    for (; next < order.size() && times[order[next]] == 0.0; ++next)
        record(order[next], 0.0);
    if (next == order.size()) return out;

    cv.memory = CVodeCreate(CV_BDF, context.context);
    cv.matrix = SUNDenseMatrix(n, n, context.context);
    cv.solver = SUNLinSol_Dense(cv.y, cv.matrix, context.context);
    bool set = cv.memory != nullptr && cv.matrix != nullptr && cv.solver != nullptr;
    set = set && CVodeSetErrHandlerFn(cv.memory, silent, nullptr) == CV_SUCCESS;
    set = set && CVodeInit(cv.memory, right_hand_side, 0.0, cv.y) == CV_SUCCESS;
    set = set && CVodeSStolerances(cv.memory, MECHANISM_RELATIVE_TOLERANCE,
                                   MECHANISM_ABSOLUTE_TOLERANCE * largest) == CV_SUCCESS;
    set = set && CVodeSetUserData(cv.memory, &problem) == CV_SUCCESS;
    set = set && CVodeSetLinearSolver(cv.memory, cv.solver, cv.matrix) == CV_SUCCESS;
    set = set && CVodeSetMaxNumSteps(cv.memory, MECHANISM_MOST_STEPS) == CV_SUCCESS;
    set = set && CVodeSetStopTime(cv.memory, times[order.back()]) == CV_SUCCESS;
    set = set && CVodeSetJacFn(cv.memory, dense_jacobian) == CV_SUCCESS;
    std::vector<double> scales(count);
    for (int p = 0; p < count; ++p)
        scales[p] = run.parameters[p].constant >= 0
                        ? scale_of(run.constants[run.parameters[p].constant])
                        : scale_of(largest);
    if (count > 0) {
        set = set &&
              CVodeSensInit(cv.memory, count, CV_STAGGERED, sensitivity_rates, cv.ys) == CV_SUCCESS;
        set = set && CVodeSetSensParams(cv.memory, system->parameters(), scales.data(),
                                        slot.data()) == CV_SUCCESS;
        set = set && CVodeSensEEtolerances(cv.memory) == CV_SUCCESS;
        set = set && CVodeSetSensErrCon(cv.memory, SUNTRUE) == CV_SUCCESS;
    }
    if (!set) {
        for (; next < order.size(); ++next)
            fill_undefined(out, order[next]);
        out.defined = false;
        return out;
    }
    for (; next < order.size(); ++next) {
        const int i = order[next];
        double reached = 0.0;
        int flag = CVode(cv.memory, times[i], cv.y, &reached, CV_NORMAL);
        if (flag >= 0 && count > 0) flag = CVodeGetSens(cv.memory, &reached, cv.ys);
        if (flag < 0) break;
        record(i, times[i]);
    }
    if (next < order.size()) out.defined = false;
    for (; next < order.size(); ++next)
        fill_undefined(out, order[next]);
    for (double v : out.y)
        out.defined = out.defined && std::isfinite(v);
    for (double v : out.sensitivity)
        out.defined = out.defined && std::isfinite(v);
    return out;
}
