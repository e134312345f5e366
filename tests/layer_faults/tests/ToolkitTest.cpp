/*
 * Program that exits with the sum of texture() and support().
 */
#include "toolkit/GLTexture.h"
#include "support/Support.h"
int main() { return texture() + support(); }
