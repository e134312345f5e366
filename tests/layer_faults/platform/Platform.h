/*
 * Declares platform(), which Platform.cpp defines by forwarding to core().
 */
#pragma once
int platform();
