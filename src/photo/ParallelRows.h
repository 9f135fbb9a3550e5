#pragma once
// Runs a function for every row of a picture on all cores, rows handed out one at a time.

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace ardelio::photo {

// row(y) for y in [0, height); threads 0 means one per core. Returns once every row is done.
template <typename RowFunction>
void ParallelRows(int height, int threads, RowFunction row) {
    std::atomic<int> next{0};
    auto work = [&] {
        for (int y = next++; y < height; y = next++)
            row(y);
    };
    const int wanted = threads > 0 ? threads : static_cast<int>(std::thread::hardware_concurrency());
    std::vector<std::jthread> helpers;
    for (int i = 1; i < std::max(wanted, 1); ++i)
        helpers.emplace_back(work);
    work();
}

}  // namespace ardelio::photo
