/*
 * Checks that DirectDraw and DirectSound result codes share the general values and carry the right
 * sign.
 */
#include "platform/system/dxresult.h"

#include <gtest/gtest.h>

namespace {

TEST(DxResult, AliasesShareTheGeneralCodesAndFailuresAreNegative) {
    using namespace platform;
    static_assert(DDERR_GENERIC == DSERR_GENERIC && DDERR_GENERIC == E_FAIL);
    static_assert(DDERR_OUTOFMEMORY == DSERR_OUTOFMEMORY && DDERR_OUTOFMEMORY == E_OUTOFMEMORY);
    static_assert(DSERR_INVALIDPARAM == DDERR_INVALIDPARAMS);
    // The top bit of 0x88760096 is set, so the signed code is negative, which is what FAILED
    // tests.
    EXPECT_EQ(static_cast<uint32_t>(DDERR_INVALIDRECT), 0x88760096u);
    EXPECT_EQ(static_cast<uint32_t>(DSERR_BADFORMAT), 0x88780064u);
    EXPECT_TRUE(FAILED(DDERR_SURFACELOST));
    EXPECT_TRUE(SUCCEEDED(DD_OK));
    EXPECT_TRUE(SUCCEEDED(DS_OK) && SUCCEEDED(D3D_OK));
}

}  // namespace
