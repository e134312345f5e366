// Makes one allocation fail, for the tests that check that running out of
// memory anywhere in a piece of work leaves nothing half-made: they fail its
// first allocation, then its second, and so on, until the work runs through.
// The test binary that links FailingAllocation.cpp has its operator new and
// delete replaced (on malloc and free); only the throwing allocations of the
// calling thread are counted. The same goes for texture uploads: the binary's
// glTexImage2D and glGetError stand in front of the driver's, so that one
// upload can be refused as a driver that runs out of memory refuses it.
// Large blocks asked of calloc (whose fresh pages stay untouched until used)
// or of malloc (the memory reserve) fail through the link's --wrap=calloc
// and --wrap=malloc, which the binary sets.
#pragma once

#include <cstddef>

namespace failalloc {

// The n-th allocation from now on (n >= 1) throws std::bad_alloc, once.
void FailAllocation(long n);
// Every calloc of at least bytes gives null until Disarm.
void FailCallocsFrom(std::size_t bytes);
// Every malloc called by the program's code (not operator new) of at least
// bytes gives null until Disarm.
void FailMallocsFrom(std::size_t bytes);
// The n-th texture upload (glTexImage2D) from now on (n >= 1) makes
// nothing, once, and the next glGetError answers GL_OUT_OF_MEMORY.
void FailUpload(long n);
// Stops counting and failing; true when a failure happened.
bool Disarm();
// The texture uploads (glTexImage2D) asked so far, refused ones included.
long Uploads();

}  // namespace failalloc
