/*
 * Header-only input() returns zero; being inline, several files may include it.
 */
#pragma once
inline int input() { return 0; }
