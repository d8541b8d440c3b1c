#pragma once

// The project builds with hidden visibility; this library's API is exported explicitly.
#define TALIXDB_EXPORT __attribute__((visibility("default")))
