/*
 * Viewer program returning texture()'s result; it also includes GLFW.
 */
#include "toolkit/GLTexture.h"
#include <GLFW/glfw3.h>
int main() { return texture(); }
