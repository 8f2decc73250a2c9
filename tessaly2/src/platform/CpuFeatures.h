#pragma once
// The processor features that the pixel loops choose their widest forms by.
// The baseline build is plain x86-64 (SSE2); AVX2 forms are compiled with
// target attributes and taken only where the processor has them.

namespace tessaly2::platform {

// True when the AVX2 forms run: the processor has AVX2 and tests have not
// held the loops to their baseline forms. Any thread.
bool useAvx2();
// Tests hold the loops to the baseline (false) to check both forms give
// the same results; true restores the processor's own choice.
void allowAvx2(bool allow);

} // namespace tessaly2::platform
