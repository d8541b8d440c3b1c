#pragma once

#if defined(TALIXDB_BUILD)
#define TALIXDB_EXPORT __attribute__((visibility("default")))
#else
#define TALIXDB_EXPORT __attribute__((visibility("default")))
#endif
