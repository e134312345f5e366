/*
 * Declares terrain(); every includer also gets Images.h and Terrain.inl.
 */
#pragma once
#include "images/Images.h"
#include "Terrain.inl"
int terrain();
