#pragma once
// Whether the device's span loops may take eight pixels a step: the processor has AVX2 and the
// wide loops are not turned off. A draw looks this up once, when it picks its loops; the tests turn
// the wide loops off to hold the narrower forms against the same rules on every processor.
namespace platform::d3d_kernels {

bool WideSpans();
void UseWideSpans(bool use);

}  // namespace platform::d3d_kernels
