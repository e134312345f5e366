// OpenGL start-up checks: a black first frame, the optional entry points the
// program calls through pointers, the two texture extensions (asked once and
// cached) and the winding and culling conventions of the 3-D views.
#pragma once

using VarnMultiTexCoord2fProc = void (*)(unsigned int target, float s, float t);
using VarnActiveTextureProc = void (*)(unsigned int texture);
using VarnAddSwapHintRectWINProc = void (*)(int x, int y, int width, int height);

// Null when the driver does not offer them: test before calling.
extern VarnMultiTexCoord2fProc VarnGL_MultiTexCoord2f;
extern VarnActiveTextureProc VarnGL_ActiveTexture;
// Fetched only when the extension string names "GL_WIN_swap_hint".
extern VarnAddSwapHintRectWINProc VarnGL_AddSwapHintRectWIN;

// Clears to black (alpha 0) and presents, fetches the entry points, asks the
// two extensions, and sets glFrontFace(GL_CW) and glCullFace(GL_BACK).
// Needs the window's context to be current.
void VarnGL_Init();
// "GL_ARB_texture_non_power_of_two": asked on the first call, cached after.
int HasNonPowerOfTwoTextures();
// "GL_EXT_texture_filter_anisotropic": asked on the first call, cached after.
int HasAnisotropicFiltering();

// Test hook: forgets the cached answers and the entry points.
void VarnGL_ResetForTest();
