/*
 * Keeps one hidden GLFW window per process, and every drawing test draws into its context. Open
 * creates the window lazily and caches whether that worked; BeginFrame resets the projection and
 * state and clears the frame. ReadPixels and PixelAt read the back buffer in top-down row order,
 * and WritePng saves such rows. Every function other than Open issues GL calls on the current
 * context, so a test must get true from Open first.
 */
#include "GLTestContext.h"

#include <GL/gl.h>
#include <GLFW/glfw3.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace gltest {

namespace {
GLFWwindow* gWindow = nullptr;
// Set on the first call, so a failed Open is not retried and later calls return the cached result.
bool gTried = false;
}  // namespace

bool Open() {
  if (gTried)
    return gWindow != nullptr;
  gTried = true;
  // Without DISPLAY it returns false before GLFW is touched, so the tests skip.
  if (!std::getenv("DISPLAY") || !glfwInit())
    return false;
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  gWindow = glfwCreateWindow(kWidth, kHeight, "test", nullptr, nullptr);
  if (!gWindow)
    return false;
  glfwMakeContextCurrent(gWindow);
  // The window lives until the process ends: unloading the GL driver at exit
  // would hide its own allocations from the leak checker's suppressions.
  return true;
}

void BeginFrame(uint8_t r, uint8_t g, uint8_t b) {
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Top 0 and bottom kHeight make y grow downward, so (0, 0) is the top-left pixel, as the
  // toolkit's rects expect.
  glOrtho(0, kWidth, kHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  // The toolkit's renderer leaves its last clip behind; a frame starts whole.
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glColor4ub(255, 255, 255, 255);
}

std::vector<uint8_t> ReadPixels(int x, int y, int w, int h) {
  glFinish();
  std::vector<uint8_t> bottomUp(static_cast<size_t>(w) * h * 4);
  // Drawing stays in the back buffer, since nothing here swaps buffers.
  glReadBuffer(GL_BACK);
  // Rows are packed tightly, so the stride is exactly w*4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GL counts rows from the bottom: a rect at y 10 with height 6 starts at GL row 600 - 10 - 6 =
  // 584.
  glReadPixels(x, kHeight - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  std::vector<uint8_t> out(bottomUp.size());
  // Reverses the row order so row 0 of the result is the rect's top row.
  for (int row = 0; row < h; ++row)
    std::copy_n(&bottomUp[static_cast<size_t>(h - 1 - row) * w * 4], static_cast<size_t>(w) * 4,
                &out[static_cast<size_t>(row) * w * 4]);
  return out;
}

uint32_t PixelAt(int x, int y) {
  const std::vector<uint8_t> p = ReadPixels(x, y, 1, 1);
  return Rgba(p[0], p[1], p[2], 255);
}

bool WritePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng longjmps back here on any write error, and both structures are freed; a failed create
  // leaves info null and lands here too.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < h; ++row)
    png_write_row(png, &rgba[static_cast<size_t>(row) * w * 4]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The result of fclose counts, so a failed final flush reports failure.
  return std::fclose(f) == 0;
}

}  // namespace gltest
