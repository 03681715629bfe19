/*
 * Packs results into signed 32-bit values whose top bit marks failure, so a sign test tells
 * success from error. Two helpers put a decimal code into the low 16 bits under a display or a
 * sound prefix, and most constants are built through them. The rest are aliases of general COM
 * results, so one number can have several names and doesn't always tell which interface it came
 * from. The constants can serve as case labels, but two aliases of one value cannot stand in the
 * same switch.
 */
#pragma once
#include <cstdint>

namespace platform {

// The 32-bit result codes of the display, 3-D and sound interfaces. The platform layer's
// interfaces return them and the engine names them in its error texts and stored reports, so the
// values are the public encodings: facility 0x876 for display and 3-D, 0x878 for sound, and the general COM codes.
using HRESULT = int32_t;

// Zero and positive values are all success, so this accepts more than a comparison with S_OK.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
// The error constants have bit 31 set and turn negative in the cast: 0x80004005 is -2147467259.
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// 0x8876 is the failure bit 0x8000 plus facility 0x876. The code is ORed in, so it must stay below
// 0x10000 or it would disturb the facility: 450 is 0x1C2 and gives 0x887601C2.
constexpr HRESULT MakeDisplayResult(uint32_t code) { return static_cast<HRESULT>(0x88760000u | code); }
// Same layout under facility 0x878: 150 is 0x96 and gives 0x88780096.
constexpr HRESULT MakeSoundResult(uint32_t code) { return static_cast<HRESULT>(0x88780000u | code); }

// General results.
constexpr HRESULT S_OK = 0;
// Also the value of DDERR_UNSUPPORTED and DSERR_UNSUPPORTED.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
// Also the value of DDERR_GENERIC and DSERR_GENERIC, so a text lookup by number cannot tell the
// three apart.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
// Facility 4 with code 0x110; the sound results reuse it, the display results don't.
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
// Facility 4 again. The display results reuse it, while sound has its own code 170.
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
// The 0x8007 prefix wraps a Win32 error number, here 14 (0x0E).
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
// Win32 error 87 (0x57) under the same prefix.
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

// Display (DirectDraw) results.
constexpr HRESULT DD_OK = S_OK;
// The lowest display code: 0x88760005. From here the helper-built codes rise, so a new one has its
// place by number, not by name.
constexpr HRESULT DDERR_ALREADYINITIALIZED = MakeDisplayResult(5);
constexpr HRESULT DDERR_CANNOTATTACHSURFACE = MakeDisplayResult(10);
constexpr HRESULT DDERR_CANNOTDETACHSURFACE = MakeDisplayResult(20);
constexpr HRESULT DDERR_CURRENTLYNOTAVAIL = MakeDisplayResult(40);
constexpr HRESULT DDERR_EXCEPTION = MakeDisplayResult(55);
// An alias, so its upper half is 0x8000: a test for the 0x8876 prefix misses it.
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_HEIGHTALIGN = MakeDisplayResult(90);
constexpr HRESULT DDERR_INCOMPATIBLEPRIMARY = MakeDisplayResult(95);
constexpr HRESULT DDERR_INVALIDCAPS = MakeDisplayResult(100);
constexpr HRESULT DDERR_INVALIDCLIPLIST = MakeDisplayResult(110);
constexpr HRESULT DDERR_INVALIDMODE = MakeDisplayResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDisplayResult(130);
// Equal to DSERR_INVALIDPARAM as well, through E_INVALIDARG.
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDisplayResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDisplayResult(150);
constexpr HRESULT DDERR_LOCKEDSURFACES = MakeDisplayResult(160);
constexpr HRESULT DDERR_NO3D = MakeDisplayResult(170);
constexpr HRESULT DDERR_NOALPHAHW = MakeDisplayResult(180);
constexpr HRESULT DDERR_NOSTEREOHARDWARE = MakeDisplayResult(181);
constexpr HRESULT DDERR_NOSURFACELEFT = MakeDisplayResult(182);
constexpr HRESULT DDERR_NOCLIPLIST = MakeDisplayResult(205);
constexpr HRESULT DDERR_NOCOLORCONVHW = MakeDisplayResult(210);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDisplayResult(212);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDisplayResult(215);
constexpr HRESULT DDERR_NOCOLORKEYHW = MakeDisplayResult(220);
constexpr HRESULT DDERR_NODIRECTDRAWSUPPORT = MakeDisplayResult(222);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDisplayResult(225);
constexpr HRESULT DDERR_NOFLIPHW = MakeDisplayResult(230);
constexpr HRESULT DDERR_NOGDI = MakeDisplayResult(240);
constexpr HRESULT DDERR_NOMIRRORHW = MakeDisplayResult(250);
// 255 is 0xFF, the last display code that fits in one byte.
constexpr HRESULT DDERR_NOTFOUND = MakeDisplayResult(255);
// 260 is 0x104 and gives 0x88760104, so masking with 0xFF would lose part of the code.
constexpr HRESULT DDERR_NOOVERLAYHW = MakeDisplayResult(260);
constexpr HRESULT DDERR_OVERLAPPINGRECTS = MakeDisplayResult(270);
constexpr HRESULT DDERR_NORASTEROPHW = MakeDisplayResult(280);
constexpr HRESULT DDERR_NOROTATIONHW = MakeDisplayResult(290);
constexpr HRESULT DDERR_NOSTRETCHHW = MakeDisplayResult(310);
constexpr HRESULT DDERR_NOT4BITCOLOR = MakeDisplayResult(316);
constexpr HRESULT DDERR_NOT4BITCOLORINDEX = MakeDisplayResult(317);
constexpr HRESULT DDERR_NOT8BITCOLOR = MakeDisplayResult(320);
constexpr HRESULT DDERR_NOTEXTUREHW = MakeDisplayResult(330);
constexpr HRESULT DDERR_NOVSYNCHW = MakeDisplayResult(335);
constexpr HRESULT DDERR_NOZBUFFERHW = MakeDisplayResult(340);
constexpr HRESULT DDERR_NOZOVERLAYHW = MakeDisplayResult(350);
constexpr HRESULT DDERR_OUTOFCAPS = MakeDisplayResult(360);
// The general memory failure, shared with DSERR_OUTOFMEMORY.
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
// Has its own code, 0x8876017C, so running out of video memory can be told from E_OUTOFMEMORY.
constexpr HRESULT DDERR_OUTOFVIDEOMEMORY = MakeDisplayResult(380);
constexpr HRESULT DDERR_OVERLAYCANTCLIP = MakeDisplayResult(382);
constexpr HRESULT DDERR_OVERLAYCOLORKEYONLYONEACTIVE = MakeDisplayResult(384);
constexpr HRESULT DDERR_PALETTEBUSY = MakeDisplayResult(387);
constexpr HRESULT DDERR_COLORKEYNOTSET = MakeDisplayResult(400);
constexpr HRESULT DDERR_SURFACEALREADYATTACHED = MakeDisplayResult(410);
constexpr HRESULT DDERR_SURFACEALREADYDEPENDENT = MakeDisplayResult(420);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDisplayResult(430);
constexpr HRESULT DDERR_CANTLOCKSURFACE = MakeDisplayResult(435);
constexpr HRESULT DDERR_SURFACEISOBSCURED = MakeDisplayResult(440);
// In DirectDraw a lost surface can be restored and redrawn, so callers usually handle 0x887601C2
// apart from fatal errors.
constexpr HRESULT DDERR_SURFACELOST = MakeDisplayResult(450);
constexpr HRESULT DDERR_SURFACENOTATTACHED = MakeDisplayResult(460);
constexpr HRESULT DDERR_TOOBIGHEIGHT = MakeDisplayResult(470);
constexpr HRESULT DDERR_TOOBIGSIZE = MakeDisplayResult(480);
constexpr HRESULT DDERR_TOOBIGWIDTH = MakeDisplayResult(490);
// An alias standing between 490 and 510; its value is 0x80004001, not a display code.
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_UNSUPPORTEDFORMAT = MakeDisplayResult(510);
constexpr HRESULT DDERR_UNSUPPORTEDMASK = MakeDisplayResult(520);
constexpr HRESULT DDERR_INVALIDSTREAM = MakeDisplayResult(521);
constexpr HRESULT DDERR_VERTICALBLANKINPROGRESS = MakeDisplayResult(537);
// 540 is 0x21C and gives 0x8876021C. DirectDraw uses it for an operation still in progress, so a
// retry can succeed.
constexpr HRESULT DDERR_WASSTILLDRAWING = MakeDisplayResult(540);
// From here to 577 the codes run without a gap.
constexpr HRESULT DDERR_XALIGN = MakeDisplayResult(560);
constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDisplayResult(561);
constexpr HRESULT DDERR_DIRECTDRAWALREADYCREATED = MakeDisplayResult(562);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDisplayResult(563);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDisplayResult(564);
constexpr HRESULT DDERR_NOEMULATION = MakeDisplayResult(565);
constexpr HRESULT DDERR_REGIONTOOSMALL = MakeDisplayResult(566);
constexpr HRESULT DDERR_CLIPPERISUSINGHWND = MakeDisplayResult(567);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDisplayResult(568);
constexpr HRESULT DDERR_NOHWND = MakeDisplayResult(569);
constexpr HRESULT DDERR_HWNDSUBCLASSED = MakeDisplayResult(570);
constexpr HRESULT DDERR_HWNDALREADYSET = MakeDisplayResult(571);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDisplayResult(572);
constexpr HRESULT DDERR_NOPALETTEHW = MakeDisplayResult(573);
constexpr HRESULT DDERR_BLTFASTCANTCLIP = MakeDisplayResult(574);
constexpr HRESULT DDERR_NOBLTHW = MakeDisplayResult(575);
constexpr HRESULT DDERR_NODDROPSHW = MakeDisplayResult(576);
constexpr HRESULT DDERR_OVERLAYNOTVISIBLE = MakeDisplayResult(577);
// 578 has no name here; the run goes on from 579 to 592.
constexpr HRESULT DDERR_INVALIDPOSITION = MakeDisplayResult(579);
constexpr HRESULT DDERR_NOTAOVERLAYSURFACE = MakeDisplayResult(580);
constexpr HRESULT DDERR_EXCLUSIVEMODEALREADYSET = MakeDisplayResult(581);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDisplayResult(582);
constexpr HRESULT DDERR_CANTDUPLICATE = MakeDisplayResult(583);
constexpr HRESULT DDERR_NOTLOCKED = MakeDisplayResult(584);
constexpr HRESULT DDERR_CANTCREATEDC = MakeDisplayResult(585);
constexpr HRESULT DDERR_NODC = MakeDisplayResult(586);
constexpr HRESULT DDERR_WRONGMODE = MakeDisplayResult(587);
constexpr HRESULT DDERR_IMPLICITLYCREATED = MakeDisplayResult(588);
constexpr HRESULT DDERR_NOTPALETTIZED = MakeDisplayResult(589);
constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeDisplayResult(590);
constexpr HRESULT DDERR_NOMIPMAPHW = MakeDisplayResult(591);
constexpr HRESULT DDERR_INVALIDSURFACETYPE = MakeDisplayResult(592);
// 600 is 0x258, giving 0x88760258.
constexpr HRESULT DDERR_NOOPTIMIZEHW = MakeDisplayResult(600);
constexpr HRESULT DDERR_NOTLOADED = MakeDisplayResult(601);
constexpr HRESULT DDERR_NOFOCUSWINDOW = MakeDisplayResult(602);
constexpr HRESULT DDERR_DCALREADYCREATED = MakeDisplayResult(620);
constexpr HRESULT DDERR_NONONLOCALVIDMEM = MakeDisplayResult(630);
// The three page-lock codes are 20 apart: 0x280, 0x294 and 0x2A8.
constexpr HRESULT DDERR_CANTPAGELOCK = MakeDisplayResult(640);
constexpr HRESULT DDERR_CANTPAGEUNLOCK = MakeDisplayResult(660);
constexpr HRESULT DDERR_NOTPAGELOCKED = MakeDisplayResult(680);
constexpr HRESULT DDERR_MOREDATA = MakeDisplayResult(690);
constexpr HRESULT DDERR_EXPIRED = MakeDisplayResult(691);
constexpr HRESULT DDERR_VIDEONOTACTIVE = MakeDisplayResult(695);
// 699 is 0x2BB, the highest code under a DDERR name.
constexpr HRESULT DDERR_DEVICEDOESNTOWNSURFACE = MakeDisplayResult(699);
// An alias in facility 4, so it too lacks the 0x8876 prefix.
constexpr HRESULT DDERR_NOTINITIALIZED = CO_E_NOTINITIALIZED;

// 3-D (Direct3D) results share the display facility.
constexpr HRESULT D3D_OK = S_OK;
// 700 is 0x2BC and gives 0x887602BC. With a shared facility, only the code number separates 3-D
// from display results: the 3-D names start at 700, just above the last DDERR code.
constexpr HRESULT D3DERR_BADMAJORVERSION = MakeDisplayResult(700);
constexpr HRESULT D3DERR_BADMINORVERSION = MakeDisplayResult(701);
constexpr HRESULT D3DERR_INVALID_DEVICE = MakeDisplayResult(705);
constexpr HRESULT D3DERR_INITFAILED = MakeDisplayResult(706);
constexpr HRESULT D3DERR_DEVICEAGGREGATED = MakeDisplayResult(707);
// 720 to 747 run without a gap; 720 is 0x2D0.
constexpr HRESULT D3DERR_TEXTURE_NO_SUPPORT = MakeDisplayResult(720);
constexpr HRESULT D3DERR_TEXTURE_CREATE_FAILED = MakeDisplayResult(721);
constexpr HRESULT D3DERR_TEXTURE_DESTROY_FAILED = MakeDisplayResult(722);
constexpr HRESULT D3DERR_TEXTURE_LOCK_FAILED = MakeDisplayResult(723);
constexpr HRESULT D3DERR_TEXTURE_UNLOCK_FAILED = MakeDisplayResult(724);
constexpr HRESULT D3DERR_TEXTURE_LOAD_FAILED = MakeDisplayResult(725);
constexpr HRESULT D3DERR_TEXTURE_SWAP_FAILED = MakeDisplayResult(726);
constexpr HRESULT D3DERR_TEXTURE_LOCKED = MakeDisplayResult(727);
constexpr HRESULT D3DERR_TEXTURE_NOT_LOCKED = MakeDisplayResult(728);
constexpr HRESULT D3DERR_TEXTURE_GETSURF_FAILED = MakeDisplayResult(729);
constexpr HRESULT D3DERR_MATRIX_CREATE_FAILED = MakeDisplayResult(730);
constexpr HRESULT D3DERR_MATRIX_DESTROY_FAILED = MakeDisplayResult(731);
constexpr HRESULT D3DERR_MATRIX_SETDATA_FAILED = MakeDisplayResult(732);
constexpr HRESULT D3DERR_MATRIX_GETDATA_FAILED = MakeDisplayResult(733);
constexpr HRESULT D3DERR_SETVIEWPORTDATA_FAILED = MakeDisplayResult(734);
constexpr HRESULT D3DERR_INVALIDCURRENTVIEWPORT = MakeDisplayResult(735);
constexpr HRESULT D3DERR_INVALIDPRIMITIVETYPE = MakeDisplayResult(736);
constexpr HRESULT D3DERR_INVALIDVERTEXTYPE = MakeDisplayResult(737);
// 738 lies apart from the other texture codes at 720 to 729, so a range test on those misses it.
constexpr HRESULT D3DERR_TEXTURE_BADSIZE = MakeDisplayResult(738);
constexpr HRESULT D3DERR_INVALIDRAMPTEXTURE = MakeDisplayResult(739);
constexpr HRESULT D3DERR_MATERIAL_CREATE_FAILED = MakeDisplayResult(740);
constexpr HRESULT D3DERR_MATERIAL_DESTROY_FAILED = MakeDisplayResult(741);
constexpr HRESULT D3DERR_MATERIAL_SETDATA_FAILED = MakeDisplayResult(742);
constexpr HRESULT D3DERR_MATERIAL_GETDATA_FAILED = MakeDisplayResult(743);
constexpr HRESULT D3DERR_INVALIDPALETTE = MakeDisplayResult(744);
// This and the next are opposite demands on where the z-buffer lives: 0x2E9 for system memory,
// 0x2EA for video memory.
constexpr HRESULT D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY = MakeDisplayResult(745);
constexpr HRESULT D3DERR_ZBUFF_NEEDS_VIDEOMEMORY = MakeDisplayResult(746);
constexpr HRESULT D3DERR_SURFACENOTINVIDMEM = MakeDisplayResult(747);
// 748 and 749 have no names here.
constexpr HRESULT D3DERR_LIGHT_SET_FAILED = MakeDisplayResult(750);
constexpr HRESULT D3DERR_LIGHTHASVIEWPORT = MakeDisplayResult(751);
constexpr HRESULT D3DERR_LIGHTNOTINTHISVIEWPORT = MakeDisplayResult(752);
// 760 (0x2F8) and 761 (0x2F9) are a pair: a scene begun inside another, and a scene call made
// outside one.
constexpr HRESULT D3DERR_SCENE_IN_SCENE = MakeDisplayResult(760);
constexpr HRESULT D3DERR_SCENE_NOT_IN_SCENE = MakeDisplayResult(761);
constexpr HRESULT D3DERR_SCENE_BEGIN_FAILED = MakeDisplayResult(762);
constexpr HRESULT D3DERR_SCENE_END_FAILED = MakeDisplayResult(763);
// 770 is 0x302, giving 0x88760302.
constexpr HRESULT D3DERR_INBEGIN = MakeDisplayResult(770);
constexpr HRESULT D3DERR_NOTINBEGIN = MakeDisplayResult(771);
constexpr HRESULT D3DERR_NOVIEWPORTS = MakeDisplayResult(772);
constexpr HRESULT D3DERR_VIEWPORTDATANOTSET = MakeDisplayResult(773);
constexpr HRESULT D3DERR_VIEWPORTHASNODEVICE = MakeDisplayResult(774);
constexpr HRESULT D3DERR_NOCURRENTVIEWPORT = MakeDisplayResult(775);
// The codes jump from 775 to 2048, which is 0x800 and gives 0x88760800.
constexpr HRESULT D3DERR_INVALIDVERTEXFORMAT = MakeDisplayResult(2048);
constexpr HRESULT D3DERR_COLORKEYATTACHED = MakeDisplayResult(2050);
// 2060 is 0x80C; the vertex buffer codes run on to 2063.
constexpr HRESULT D3DERR_VERTEXBUFFEROPTIMIZED = MakeDisplayResult(2060);
constexpr HRESULT D3DERR_VBUF_CREATE_FAILED = MakeDisplayResult(2061);
constexpr HRESULT D3DERR_VERTEXBUFFERLOCKED = MakeDisplayResult(2062);
constexpr HRESULT D3DERR_VERTEXBUFFERUNLOCKFAILED = MakeDisplayResult(2063);
// 2070 is 0x816, the start of a run to 2079.
constexpr HRESULT D3DERR_ZBUFFER_NOTPRESENT = MakeDisplayResult(2070);
constexpr HRESULT D3DERR_STENCILBUFFER_NOTPRESENT = MakeDisplayResult(2071);
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = MakeDisplayResult(2072);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = MakeDisplayResult(2073);
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = MakeDisplayResult(2074);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = MakeDisplayResult(2075);
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = MakeDisplayResult(2076);
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = MakeDisplayResult(2077);
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = MakeDisplayResult(2078);
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = MakeDisplayResult(2079);
// 2080 is passed over; 2081 is 0x821.
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = MakeDisplayResult(2081);
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = MakeDisplayResult(2082);
constexpr HRESULT D3DERR_TOOMANYPRIMITIVES = MakeDisplayResult(2083);
constexpr HRESULT D3DERR_INVALIDMATRIX = MakeDisplayResult(2084);
// 2085 is passed over; 2086 is 0x826.
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = MakeDisplayResult(2086);
constexpr HRESULT D3DERR_INVALIDSTATEBLOCK = MakeDisplayResult(2100);
constexpr HRESULT D3DERR_INBEGINSTATEBLOCK = MakeDisplayResult(2101);
// The highest code here, 0x836, gives 0x88760836 and is still far below the 16-bit limit of the
// helper.
constexpr HRESULT D3DERR_NOTINBEGINSTATEBLOCK = MakeDisplayResult(2102);

// Sound (DirectSound) results.
constexpr HRESULT DS_OK = S_OK;
// 0x8878000A shares its low half with DDERR_CANNOTATTACHSURFACE (0x8876000A), so compare whole
// values, never the code alone.
constexpr HRESULT DSERR_ALLOCATED = MakeSoundResult(10);
constexpr HRESULT DSERR_CONTROLUNAVAIL = MakeSoundResult(30);
// The same number as DDERR_INVALIDPARAMS; the caller must know which interface returned it.
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = MakeSoundResult(50);
constexpr HRESULT DSERR_GENERIC = E_FAIL;
// 70 is 0x46, giving 0x88780046.
constexpr HRESULT DSERR_PRIOLEVELNEEDED = MakeSoundResult(70);
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
// 100 is 0x64, the same low half as DDERR_INVALIDCAPS under the other facility.
constexpr HRESULT DSERR_BADFORMAT = MakeSoundResult(100);
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_NODRIVER = MakeSoundResult(120);
constexpr HRESULT DSERR_ALREADYINITIALIZED = MakeSoundResult(130);
// The general value 0x80040110, outside the sound facility.
constexpr HRESULT DSERR_NOAGGREGATION = CLASS_E_NOAGGREGATION;
// The sound counterpart of DDERR_SURFACELOST: DirectSound lets a lost buffer be restored and
// refilled.
constexpr HRESULT DSERR_BUFFERLOST = MakeSoundResult(150);
constexpr HRESULT DSERR_OTHERAPPHASPRIO = MakeSoundResult(160);
// Unlike DDERR_NOTINITIALIZED this is a code of its own, 0x887800AA, so one test doesn't cover
// both interfaces.
constexpr HRESULT DSERR_UNINITIALIZED = MakeSoundResult(170);
// An alias of the general 0x80004002; no display name shares it.
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;

}  // namespace platform
