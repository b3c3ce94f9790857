// The corrected Akaike information criterion of a least-squares fit with Gaussian errors:
//
//   AICc = n ln(RSS / n) + 2k + 2k(k + 1) / (n - k - 1),
//
// n points, k constants fitted. Of several models of the same points, the smallest AICc is
// best; the correction matters where n is not much larger than k.
#pragma once

// NaN where n - k - 1 <= 0 or RSS is no positive number.
double aicc(double rss, int n, int k);
