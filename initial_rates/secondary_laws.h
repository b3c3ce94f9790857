// The laws of the secondary fit: the initial rate against the substrate,
//
//   v = P [E] g(S; theta),   P the maximal rate (Vmax with [E] = 1, or kcat),
//
// each with its shape g of one or two constants:
//
//   Michaelis-Menten      g = S / (Km + S)
//   substrate inhibition  g = S / (Km + S + S^2 / Ksi)
//   Hill                  g = S^n / (K0.5^n + S^n)
//
// g is written so that each shape constant may be 0 (Km = 0: every S saturates; Ksi = 0: no
// rate), the limits where the secondary fit's profiles start.
#pragma once

#include <vector>

struct SecondaryLaw {
    const char* id;         // "michaelis_menten", "substrate_inhibition", "hill"
    const char* name;       // "Michaelis-Menten"
    const char* formula;    // for people, with Vmax
    int shapes;             // 1 or 2
    const char* keys[2];    // the outputs' names: "km", "ksi"; "k_half", "hill"
    const char* labels[2];  // for people: "Km", "Ksi"; "K0.5", "n"
    bool concentration[2];  // a concentration, or a pure number
    // theta[0] is a Michaelis constant: P / theta[0] is the specificity (kcat/Km).
    bool michaelis;
    // g(S; theta), and dg/dtheta_j in gradient[j] where it is not null. S > 0, theta >= 0.
    double (*shape)(double s, const double* theta, double* gradient);
};

// Michaelis-Menten first, then substrate inhibition and Hill.
const std::vector<SecondaryLaw>& secondary_laws();
