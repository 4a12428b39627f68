#pragma once

namespace tarn::bench {

/// Opens the server register of `rows` tasks (made first when missing), goes to the last row,
/// reads it and prints the process's peak resident memory; returns the exit code.
int reportServerPeakMemory(int rows);

} // namespace tarn::bench
