/*
 * Checks n and the law's domain once, then hands the whole curve to the solver for the law's form,
 * which fills all n points itself. An empty or negative n touches nothing. Constants or S0 outside
 * the domain make every point NaN before any solver runs, while times are left for each solver to
 * check.
 */
#include "model/substrate_curve.h"

#include <limits>

#include "model/enzyme_inactivation_curve.h"
#include "model/integrated_form.h"
#include "model/michaelis_menten_curve.h"
#include "model/ode_curve.h"

void substrate_curve(const Law& law, const double* k, double s0, const double* times, int n,
                     SubstratePoint* out, bool derivatives) {
    if (n <= 0) return;
    if (!law_domain_holds(law, k, s0)) {
        for (int i = 0; i < n; ++i)
            set_undefined(out[i]);
        return;
    }
    switch (law.form) {
        case LawForm::MICHAELIS_MENTEN:
            michaelis_menten_curve(k, s0, times, n, out, derivatives);
            return;
        case LawForm::PRODUCT_INHIBITION:
            product_inhibition_curve(k, s0, times, n, out, derivatives);
            return;
        case LawForm::SUBSTRATE_INHIBITION:
            substrate_inhibition_curve(k, s0, times, n, out, derivatives);
            return;
        case LawForm::ENZYME_INACTIVATION:
            enzyme_inactivation_curve(k, s0, times, n, out, derivatives);
            return;
        case LawForm::ODE:
            ode_curve(law, k, s0, times, n, out, derivatives);
            return;
        // A mechanism can't be solved as a single substrate, so every point is set undefined
        // rather than left unfilled.
        case LawForm::MECHANISM:
            // A mechanism has species, not one substrate: model/mechanism_curve.h.
            for (int i = 0; i < n; ++i)
                set_undefined(out[i]);
            return;
    }
}
