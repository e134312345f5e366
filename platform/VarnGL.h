// OpenGL start-up checks: a black first frame, the optional entry points the
// program calls through pointers, the two texture extensions (asked once and
// cached) and the winding and culling conventions of the 3-D views.
#pragma once

using VarnMultiTexCoord2fProc = void (*)(unsigned int target, float s, float t);
using VarnActiveTextureProc = void (*)(unsigned int texture);
using VarnClientActiveTextureProc = void (*)(unsigned int texture);
using VarnAddSwapHintRectWINProc = void (*)(int x, int y, int width, int height);

// Null when the driver does not offer them: test before calling.
extern VarnMultiTexCoord2fProc VarnGL_MultiTexCoord2f;
extern VarnActiveTextureProc VarnGL_ActiveTexture;
// The texture unit whose coordinate array glTexCoordPointer sets.
extern VarnClientActiveTextureProc VarnGL_ClientActiveTexture;
// Fetched only when the extension string names "GL_WIN_swap_hint".
extern VarnAddSwapHintRectWINProc VarnGL_AddSwapHintRectWIN;

// Clears to black (alpha 0) and presents, fetches the entry points, asks the
// two extensions, and sets glFrontFace(GL_CW) and glCullFace(GL_BACK).
// Needs the window's context to be current.
void VarnGL_Init();
// Textures of any size: 1 for a context of version 2 or later, else whether
// it offers "GL_ARB_texture_non_power_of_two". Asked on the first call with a
// current context and cached after; 0 while there is no context.
int HasNonPowerOfTwoTextures();
// "GL_EXT_texture_filter_anisotropic", asked and cached in the same way.
int HasAnisotropicFiltering();
// The anisotropy a texture made with anisotropic filtering gets, given the
// renderer string (GL_RENDERER) and the driver's maximum: 1, none, on a
// software rasteriser (the string names llvmpipe, softpipe or swrast), where
// some views take seconds a frame with more; else the maximum.
float AnisotropyForRenderer(const char* renderer, float maximum);

// Test hooks: forces the two answers (-1 asks the driver again), for the
// fallback paths of their users; forgets the cached answers, the forced ones
// and the entry points.
void VarnGL_ForceAnswersForTest(int nonPowerOfTwo, int anisotropic);
void VarnGL_ResetForTest();
