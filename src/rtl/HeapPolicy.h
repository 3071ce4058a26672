#pragma once
// The process's heap policy, set once when the run-time layer starts.

namespace ostrel {

// Lists of millions of lines are built and freed in bulk. The C library hands freed memory
// back to the system at once and faults it in again page by page on the next run, which
// costs more than the run's own work; like the platform's memory manager, keep it for reuse.
void ConfigureHeap();

}  // namespace ostrel
