#pragma once
// The largest magnitude a number in content may have. Far beyond any distance, force, colour or
// count a level uses, and small enough that sums and products of a few never overflow or turn
// into inf or NaN (1e308 in a file would become inf, then NaN positions).
constexpr double kContentNumberLimit = 1e9;
