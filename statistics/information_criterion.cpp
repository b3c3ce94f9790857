/*
 * Evaluates AICc from RSS, n and k; NaN where n - k - 1 <= 0 or RSS is not finite and positive.
 */
#include "statistics/information_criterion.h"

#include <cmath>
#include <limits>

double aicc(double rss, int n, int k) {
    if (n - k - 1 <= 0 || !(rss > 0.0) || !std::isfinite(rss))
        return std::numeric_limits<double>::quiet_NaN();
    return n * std::log(rss / n) + 2.0 * k + 2.0 * k * (k + 1) / (n - k - 1);
}
