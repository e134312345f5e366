/*
 * Declares image(), which Images.cpp defines by forwarding to core().
 */
#pragma once
int image();
