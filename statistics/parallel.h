// Independent work spread over the machine's cores: f(0) .. f(n - 1), each on some thread, all
// ended on return. Every f(i) must touch only what is its own (the model engine's evaluations
// are pure). An exception thrown by one is thrown here once all have ended.
#pragma once

#include <functional>

// Threads at the most: the machine's cores (1 where it does not say).
int worker_count();

void parallel_for(int n, const std::function<void(int)>& f);
