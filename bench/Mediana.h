#pragma once

#include <algorithm>
#include <vector>

namespace zelt::bench {

// The middle of the figures of several rounds; with an even count, the mean of the two middle
// ones (taking the upper one alone leaned every ratio of two medians one way).
inline double mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t meio = v.size() / 2;
    return v.size() % 2 == 1 ? v[meio] : (v[meio - 1] + v[meio]) / 2;
}

// The same for any list of numbers (QList, for one).
template <typename Lista>
double mediana(const Lista& lista)
{
    return mediana(std::vector<double>(lista.begin(), lista.end()));
}

} // namespace zelt::bench
