/*
 * Declares core(), which the images and platform layers forward to.
 */
#pragma once
int core();
