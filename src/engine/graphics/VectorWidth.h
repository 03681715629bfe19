#pragma once

namespace Plinth {

// Whether the row kernels may take eight pixels a step: the processor has AVX2 and the wide steps
// are not turned off. The tests turn them off to check the four-pixel forms on every processor.
bool WideVectors();
void UseWideVectors(bool use);

}  // namespace Plinth
