/*
 * Declares support(), which Support.cpp defines to return zero.
 */
#pragma once
int support();
