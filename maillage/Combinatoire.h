#pragma once

// Integer counts of Lagrange element nodes and faces. Both work in int and
// overflow beyond 12!; callers pass small arguments.

// n!, the product of 2 to n; 1 for n <= 1.
int factorielle(int n);

// C(n, k) as the product of k + 1 to n divided by (n - k)!; 1 when k >= n.
int coefBinomial(int n, int k);
