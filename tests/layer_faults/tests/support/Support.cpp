/*
 * Defines support(), which returns zero; includes the OpenGL header.
 */
#include "Support.h"
#include <GL/gl.h>
int support() { return 0; }
