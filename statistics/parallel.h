// Independent work spread over a budget of threads: f(0) .. f(n - 1), each on some thread, all
// ended on return. Every f(i) must touch only what is its own (the model engine's evaluations
// are pure). An exception thrown by one is thrown here once all have ended.
//
// The budget is passed down, never asked for again at each level: work that runs inside a
// parallel_for gets the share of the budget its caller gives it (1 where the caller's own
// threads already use every core), so that nested loops do not multiply threads.
#pragma once

#include <functional>

// The machine's cores (1 where it does not say): the budget of a program's top level.
int worker_count();

// At most `threads` threads, this one among them.
void parallel_for(int threads, int n, const std::function<void(int)>& f);

// The budget of each of `ways` tasks that run side by side on `threads`: at least 1.
int share_of(int threads, int ways);
