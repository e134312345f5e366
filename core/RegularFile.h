// Opening files found in folders the program scans (game folders, the
// resource folder, folders of images). A named pipe, device or socket put
// there must never stall the program: files are opened without waiting and
// only regular files are kept.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

// Opens path (relative to the open folder dirFd, or to the working folder
// with dirFd -1) read-only. Returns a descriptor of a regular file, or -1
// with *why (when given) saying why not, as a clause: "it is a named pipe",
// "it cannot be opened (Permission denied)".
int OpenRegularFileFd(int dirFd, const std::string& path, std::string* why);

// The same with the file's status in *st, and the descriptor left
// non-blocking: for a caller that only reads a regular file (whose reads
// never wait on that flag) and needs its size, two system calls fewer.
int OpenRegularFileStat(int dirFd, const std::string& path, struct stat* st, std::string* why);

// The same as a stream opened "rb"; null with *why on failure.
FILE* OpenRegularFile(const std::string& path, std::string* why);

// "a named pipe", "a device", "a socket", "a folder" or "not a regular file"
// for a st_mode that is not a regular file's.
const char* NonRegularKind(unsigned mode);
