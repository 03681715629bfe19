#pragma once

namespace platform {

// Whether pixel loops may take eight pixels a step: the processor has AVX2 and the wide steps are
// not turned off. The engine's row kernels and the 3-D device's span loops follow it; the tests
// turn it off to check the narrower forms on every processor.
bool WideVectors();
void UseWideVectors(bool use);

}  // namespace platform
