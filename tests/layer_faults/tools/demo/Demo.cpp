/*
 * Demo program whose exit status is the value content() returns.
 */
#include "DemoContent.h"
int main() { return content(); }
