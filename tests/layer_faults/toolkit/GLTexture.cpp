/*
 * texture() forwards to platform(), so the toolkit calls into the platform layer.
 */
#include "toolkit/GLTexture.h"
#include <platform/Platform.h>
int texture() { return platform(); }
