#include "program_fit/range_end_refits.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "simulation/fit.h"
#include "simulation/objective.h"
#include "simulation/workspace.h"

namespace {

// Under the address sanitizer a child forked beside running threads may find its allocator
// locked; the refits then run here, one after another.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool FORK_REFITS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool FORK_REFITS = false;
#else
constexpr bool FORK_REFITS = true;
#endif
#else
constexpr bool FORK_REFITS = true;
#endif

// Constant 0 refitted with constant j at one end of its range, the others at their midpoints.
double refit(const ConstantSet& ranges, int j, int end) {
    double held[CONSTANTS];
    for (int i = 0; i < CONSTANTS; ++i)
        held[i] = fit_workspace.constant_mid[i];
    held[j] = end == 0 ? ranges.constant_min[j] : ranges.constant_max[j];
    return fit_constant_zero(held, sum_of_squares_at, nullptr).constants[0];
}

// The child's number, all of its bytes, or false.
bool read_number(int fd, double& value) {
    char* bytes = reinterpret_cast<char*>(&value);
    std::size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = read(fd, bytes + got, sizeof value - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

PendingRefits start_range_end_refits(const ConstantSet& ranges) {
    PendingRefits pending;
    for (int j = 0; j < CONSTANTS; ++j)
        for (int end = 0; end < 2; ++end) {
            pending.child[j][end] = -1;
            pending.pipe[j][end] = -1;
            if (j == 0 || !FORK_REFITS) continue;
            int ends[2];
            if (pipe(ends) != 0) continue;
            const pid_t child = fork();
            if (child == 0) {
                // The child computes, writes and leaves without running the parent's exit
                // handlers or flushing its buffers.
                close(ends[0]);
                const double value = refit(ranges, j, end);
                const ssize_t written = write(ends[1], &value, sizeof value);
                _exit(written == static_cast<ssize_t>(sizeof value) ? 0 : 1);
            }
            close(ends[1]);
            if (child < 0) {
                close(ends[0]);
                continue;
            }
            pending.child[j][end] = child;
            pending.pipe[j][end] = ends[0];
        }
    return pending;
}

RangeEndRefits finish_range_end_refits(const PendingRefits& pending, const ConstantSet& ranges) {
    RangeEndRefits refits;
    refits.at[0][0] = refits.at[0][1] = std::numeric_limits<double>::quiet_NaN();
    for (int j = 1; j < CONSTANTS; ++j)
        for (int end = 0; end < 2; ++end) {
            double value = 0.0;
            bool made = false;
            if (pending.pipe[j][end] >= 0) {
                made = read_number(pending.pipe[j][end], value);
                close(pending.pipe[j][end]);
            }
            if (pending.child[j][end] > 0) {
                int status = 0;
                while (waitpid(pending.child[j][end], &status, 0) < 0 && errno == EINTR) {
                }
                made = made && WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            refits.at[j][end] = made ? value : refit(ranges, j, end);
        }
    return refits;
}
