#pragma once

namespace tarn::bench {

/// Opens the register of `rows` tasks, goes to the last row, reads it and prints the process's
/// peak resident memory; returns the exit code.
int reportPeakMemory(int rows);

} // namespace tarn::bench
