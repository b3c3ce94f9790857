// A number with its first partial derivatives by N variables, for forward-mode
// differentiation of a law's rate: the rate written once as a template gives its value with
// doubles and its partial derivatives with Dual<N>, exactly (to rounding), with no difference
// step to choose.
//
//   f(x + e) = f(x) + f'(x) e,   e_i e_j = 0.
//
// Fixed size, no allocation: the integrator evaluates it at every stage of every step.
#pragma once

#include <cmath>

template <int N>
struct Dual {
    double v = 0.0;    // the value
    double d[N] = {};  // its partial derivative by each variable

    Dual() = default;
    Dual(double value) : v(value) {}  // a constant: implicit, so laws can mix in doubles

    // Variable i of the differentiation at `value`.
    static Dual variable(double value, int i) {
        Dual x(value);
        x.d[i] = 1.0;
        return x;
    }
};

template <int N>
Dual<N> operator-(const Dual<N>& a) {
    Dual<N> r(-a.v);
    for (int i = 0; i < N; ++i)
        r.d[i] = -a.d[i];
    return r;
}

template <int N>
Dual<N> operator+(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> r(a.v + b.v);
    for (int i = 0; i < N; ++i)
        r.d[i] = a.d[i] + b.d[i];
    return r;
}

template <int N>
Dual<N> operator-(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> r(a.v - b.v);
    for (int i = 0; i < N; ++i)
        r.d[i] = a.d[i] - b.d[i];
    return r;
}

template <int N>
Dual<N> operator*(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> r(a.v * b.v);
    for (int i = 0; i < N; ++i)
        r.d[i] = a.d[i] * b.v + a.v * b.d[i];
    return r;
}

// (a/b)' = (a' - (a/b) b') / b
template <int N>
Dual<N> operator/(const Dual<N>& a, const Dual<N>& b) {
    Dual<N> r(a.v / b.v);
    for (int i = 0; i < N; ++i)
        r.d[i] = (a.d[i] - r.v * b.d[i]) / b.v;
    return r;
}

// The mixed forms with a double, by promotion: a double is a constant.
template <int N>
Dual<N> operator+(const Dual<N>& a, double b) {
    return a + Dual<N>(b);
}
template <int N>
Dual<N> operator+(double a, const Dual<N>& b) {
    return Dual<N>(a) + b;
}
template <int N>
Dual<N> operator-(const Dual<N>& a, double b) {
    return a - Dual<N>(b);
}
template <int N>
Dual<N> operator-(double a, const Dual<N>& b) {
    return Dual<N>(a) - b;
}
template <int N>
Dual<N> operator*(const Dual<N>& a, double b) {
    return a * Dual<N>(b);
}
template <int N>
Dual<N> operator*(double a, const Dual<N>& b) {
    return Dual<N>(a) * b;
}
template <int N>
Dual<N> operator/(const Dual<N>& a, double b) {
    return a / Dual<N>(b);
}
template <int N>
Dual<N> operator/(double a, const Dual<N>& b) {
    return Dual<N>(a) / b;
}

template <int N>
Dual<N> exp(const Dual<N>& a) {
    Dual<N> r(std::exp(a.v));
    for (int i = 0; i < N; ++i)
        r.d[i] = r.v * a.d[i];
    return r;
}

template <int N>
Dual<N> log(const Dual<N>& a) {
    Dual<N> r(std::log(a.v));
    for (int i = 0; i < N; ++i)
        r.d[i] = a.d[i] / a.v;
    return r;
}

template <int N>
Dual<N> sqrt(const Dual<N>& a) {
    Dual<N> r(std::sqrt(a.v));
    for (int i = 0; i < N; ++i)
        r.d[i] = a.d[i] / (2.0 * r.v);
    return r;
}
