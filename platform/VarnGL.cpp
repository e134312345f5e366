/*
 * Loads the optional GL entry points once the window's context exists and answers two capability
 * questions, each asked once and then cached, with test overrides. VarnGL_Init clears and presents
 * one frame, fetches the multitexture addresses, takes the swap-hint entry only when its extension
 * is listed, primes both cached answers, and sets clockwise front faces with back-face culling.
 * The reset hook returns the cached answers and all pointers to their start, so the next Init or
 * query asks the context again.
 */
#include "platform/VarnGL.h"

#include <GL/gl.h>

#include <cstring>
#include <initializer_list>

#include "platform/Platform.h"

// Null until VarnGL_Init runs, and again after VarnGL_ResetForTest.
VarnMultiTexCoord2fProc VarnGL_MultiTexCoord2f = nullptr;
VarnActiveTextureProc VarnGL_ActiveTexture = nullptr;
VarnClientActiveTextureProc VarnGL_ClientActiveTexture = nullptr;
VarnAddSwapHintRectWINProc VarnGL_AddSwapHintRectWIN = nullptr;

namespace {

struct CachedAnswer {
  bool known = false;
  int value = 0;
  // A forced answer is returned before the cache is consulted, even without a context.
  int forced = -1;  // a test's answer, -1: none
};
CachedAnswer g_npot, g_aniso;

// Major number of the current context's version, 0 without a context.
int ContextMajorVersion() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  // Only the first character is read: "4.6 ..." gives 4, while a null string or one starting with
  // anything but 1-9 gives 0.
  return version && version[0] >= '1' && version[0] <= '9' ? version[0] - '0' : 0;
}

// Asked once there is a context; without one the answer is 0 and not kept.
int Ask(CachedAnswer& answer, const char* name, int coreSinceMajor) {
  if (answer.forced >= 0) return answer.forced;
  if (!answer.known) {
    const int major = ContextMajorVersion();
    if (major == 0) return 0;
    // coreSinceMajor 0 always queries the extension; for the non-power-of-two check a 3.x context
    // answers 1 without a query, while a 1.x context asks for the extension.
    answer.value = (coreSinceMajor && major >= coreSinceMajor) ? 1 : OsExtensionSupported(name);
    answer.known = true;
  }
  return answer.value;
}

}  // namespace

void VarnGL_Init() {
  glClearColor(0.f, 0.f, 0.f, 0.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  OsSwapBuffers();
  VarnGL_MultiTexCoord2f = reinterpret_cast<VarnMultiTexCoord2fProc>(OsGetProcAddress("glMultiTexCoord2f"));
  VarnGL_ActiveTexture = reinterpret_cast<VarnActiveTextureProc>(OsGetProcAddress("glActiveTexture"));
  VarnGL_ClientActiveTexture =
      reinterpret_cast<VarnClientActiveTextureProc>(OsGetProcAddress("glClientActiveTexture"));
  // GLX hands out a stub for any name, so the address alone proves nothing.
  VarnGL_AddSwapHintRectWIN =
      OsExtensionSupported("GL_WIN_swap_hint")
          ? reinterpret_cast<VarnAddSwapHintRectWINProc>(OsGetProcAddress("glAddSwapHintRectWIN"))
          : nullptr;
  // Priming both answers here fixes them for the life of the context, so later calls never query
  // again.
  HasNonPowerOfTwoTextures();
  HasAnisotropicFiltering();
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
}

// Textures of any size are core since OpenGL 2.0.
int HasNonPowerOfTwoTextures() { return Ask(g_npot, "GL_ARB_texture_non_power_of_two", 2); }

int HasAnisotropicFiltering() { return Ask(g_aniso, "GL_EXT_texture_filter_anisotropic", 0); }

float AnisotropyForRenderer(const char* renderer, float maximum) {
  for (const char* software : {"llvmpipe", "softpipe", "swrast"})
    if (renderer && std::strstr(renderer, software)) return 1.0f;
  return maximum;
}

void VarnGL_ForceAnswersForTest(int nonPowerOfTwo, int anisotropic) {
  // Any positive value forces 1, zero forces 0 and a negative value removes the override.
  g_npot.forced = nonPowerOfTwo < 0 ? -1 : (nonPowerOfTwo != 0);
  g_aniso.forced = anisotropic < 0 ? -1 : (anisotropic != 0);
}

void VarnGL_ResetForTest() {
  g_npot = CachedAnswer{};
  g_aniso = CachedAnswer{};
  VarnGL_MultiTexCoord2f = nullptr;
  VarnGL_ActiveTexture = nullptr;
  VarnGL_ClientActiveTexture = nullptr;
  VarnGL_AddSwapHintRectWIN = nullptr;
}
