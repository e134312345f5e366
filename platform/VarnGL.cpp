#include "platform/VarnGL.h"

#include <GL/gl.h>

#include "platform/Platform.h"

VarnMultiTexCoord2fProc VarnGL_MultiTexCoord2f = nullptr;
VarnActiveTextureProc VarnGL_ActiveTexture = nullptr;
VarnAddSwapHintRectWINProc VarnGL_AddSwapHintRectWIN = nullptr;

namespace {

struct CachedAnswer {
  bool known = false;
  int value = 0;
};
CachedAnswer g_npot, g_aniso;

int Ask(CachedAnswer& answer, const char* name) {
  if (!answer.known) {
    answer.value = OsExtensionSupported(name);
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
  // GLX hands out a stub for any name, so the address alone proves nothing.
  VarnGL_AddSwapHintRectWIN =
      OsExtensionSupported("GL_WIN_swap_hint")
          ? reinterpret_cast<VarnAddSwapHintRectWINProc>(OsGetProcAddress("glAddSwapHintRectWIN"))
          : nullptr;
  HasNonPowerOfTwoTextures();
  HasAnisotropicFiltering();
  glFrontFace(GL_CW);
  glCullFace(GL_BACK);
}

int HasNonPowerOfTwoTextures() { return Ask(g_npot, "GL_ARB_texture_non_power_of_two"); }

int HasAnisotropicFiltering() { return Ask(g_aniso, "GL_EXT_texture_filter_anisotropic"); }

void VarnGL_ResetForTest() {
  g_npot = CachedAnswer{};
  g_aniso = CachedAnswer{};
  VarnGL_MultiTexCoord2f = nullptr;
  VarnGL_ActiveTexture = nullptr;
  VarnGL_AddSwapHintRectWIN = nullptr;
}
