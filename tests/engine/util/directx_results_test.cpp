/*
 * Checks how a DirectX or COM result code is turned into text: a table of codes with the exact
 * name expected for each, then codes without a name, which come back as lower-case hexadecimal
 * digits.
 */
#include "engine/util/DirectXResults.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectXErrorName, NamesKnownCodesByTheirPublicValues) {
    struct Case {
        uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        {0x887601C2, "DDERR_SURFACELOST"},
        {0x88780096, "DSERR_BUFFERLOST"},
        {0x88760005, "DDERR_ALREADYINITIALIZED"},
        {0x887602BB, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x887602BC, "D3DERR_BADMAJORVERSION"},
        {0x88760800, "D3DERR_INVALIDVERTEXFORMAT"},
        {0x88760836, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x887800AA, "DSERR_UNINITIALIZED"},
        // General COM codes keep the one name chosen for each.
        {0x80004001, "DDERR_UNSUPPORTED"},
        {0x80004002, "DSERR_NOINTERFACE"},
        {0x80004005, "DSERR_GENERIC"},
        {0x80040110, "DSERR_NOAGGREGATION"},
        {0x800401F0, "DDERR_NOTINITIALIZED"},
        {0x8007000E, "E_OUTOFMEMORY"},
        {0x80070057, "DDERR_INVALIDPARAMS"},
    };
    for (const Case& c : cases) {
        // Every code in the table has its top bit set, so it is held unsigned and cast here; on
        // failure the message prints it in hexadecimal.
        EXPECT_EQ(Plinth::DirectXErrorName(static_cast<Plinth::HRESULT>(c.code)), c.name)
            << std::hex << c.code;
    }
}

TEST(DirectXErrorName, UnknownCodesComeBackInHexadecimal) {
    EXPECT_EQ(Plinth::DirectXErrorName(0), "0");
    // Shares its upper half with named codes such as 0x88760005, so the whole value has to match.
    EXPECT_EQ(Plinth::DirectXErrorName(static_cast<Plinth::HRESULT>(0x88760001u)), "88760001");
    EXPECT_EQ(Plinth::DirectXErrorName(0x2A), "2a");
    EXPECT_EQ(Plinth::DirectXErrorName(-1), "ffffffff");
}

}  // namespace
