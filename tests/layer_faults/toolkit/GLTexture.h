/*
 * Declares texture(); every includer also gets the OpenGL header.
 */
#pragma once
#include <GL/gl.h>
int texture();
