/*
 * Defines terrain() by forwarding to image() from the images layer.
 */
#include "terrain/Terrain.h"
#include "terrain/../images/Images.h"
int terrain() { return image(); }
