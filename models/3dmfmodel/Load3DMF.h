// Reads a 3DMF text model into a TexturedMesh.
//
// Errors (the text of error on failure): "Input file failed to open.",
// "Input file is too large.", or the parser's message, each naming the
// offending token's line (from 1) and column (from 0).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "models/TexturedMesh.h"

// Largest 3DMF file read (the token list grows with the file).
constexpr size_t kMax3DMFFileBytes = 64u << 20;

// The mesh of the file at path, or null with error set.
std::unique_ptr<TexturedMesh> Load3DMF(const std::string& path, std::string& error);

// The same over bytes in memory.
std::unique_ptr<TexturedMesh> Load3DMFFromBytes(const uint8_t* data, size_t size, std::string& error);
