/*
 * Gives each law's shape g with its gradient by the shape constants, and the table that the
 * secondary fit reads, built once on the first call.
 */
#include "initial_rates/secondary_laws.h"

#include <cmath>

namespace {

double michaelis_menten(double s, const double* theta, double* gradient) {
    const double d = theta[0] + s;
    // dg/dKm = -S / (Km + S)^2. At Km = S = 1, g = 0.5 and the gradient is -0.25.
    if (gradient != nullptr) gradient[0] = -s / (d * d);
    return s / d;
}

double substrate_inhibition(double s, const double* theta, double* gradient) {
    // The negated test also sends a NaN Ksi to this branch.
    if (!(theta[1] > 0.0)) {
        // Ksi -> 0: S^2 / Ksi leaves no rate.
        if (gradient != nullptr) gradient[0] = gradient[1] = 0.0;
        return 0.0;
    }
    const double inhibited = s * s / theta[1];
    const double d = theta[0] + s + inhibited;
    if (gradient != nullptr) {
        gradient[0] = -s / (d * d);
        // Raising Ksi shrinks d by S^2 / Ksi^2 per unit, so dg/dKsi = S (S^2 / Ksi) / (Ksi d^2) >
        // 0, and the rate rises.
        gradient[1] = s * inhibited / (theta[1] * d * d);
    }
    return s / d;
}

// 1 / (1 + q), q = (K / S)^n: exact at K = 0 and for any n.
double hill(double s, const double* theta, double* gradient) {
    const double ratio = theta[0] / s;
    const double q = ratio > 0.0 ? std::pow(ratio, theta[1]) : 0.0;
    const double g = 1.0 / (1.0 + q);
    if (gradient != nullptr) {
        gradient[0] = theta[0] > 0.0 ? -theta[1] / theta[0] * q * g * g : 0.0;
        // At K = S, the ratio is 1 and log 1 = 0, so dg/dn vanishes, with g = 0.5 whatever n is.
        gradient[1] = ratio > 0.0 ? -std::log(ratio) * q * g * g : 0.0;
    }
    return g;
}

}  // namespace

const std::vector<SecondaryLaw>& secondary_laws() {
    static const std::vector<SecondaryLaw> laws = {
        {"michaelis_menten",
         "Michaelis-Menten",
         "v = Vmax S / (Km + S)",
         1,
         {"km", ""},
         {"Km", ""},
         {true, false},
         true,
         michaelis_menten},
        {"substrate_inhibition",
         "substrate inhibition",
         "v = Vmax S / (Km + S + S^2 / Ksi)",
         2,
         {"km", "ksi"},
         {"Km", "Ksi"},
         {true, true},
         true,
         substrate_inhibition},
        {"hill",
         "Hill",
         "v = Vmax S^n / (K0.5^n + S^n)",
         2,
         {"k_half", "hill"},
         {"K0.5", "n"},
         {true, false},
         false,
         hill},
    };
    return laws;
}
