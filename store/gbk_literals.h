// Plain string literals in the core (store, engine and their tests) are GBK, the system's own
// code page, so system texts are written in the code as they appear (u8"" literals stay UTF-8).
// The build sets the execution character set per target; a core source that writes a Chinese
// literal includes this header, which refuses to compile it with any other character set.
//
// Core headers hold no Chinese literals: the user interface and the command-line tool include
// them and compile their own literals as UTF-8.
#pragma once

// Sources converted to GBK before compiling (the clang build) carry their literals as GBK
// bytes already; this header itself stays UTF-8, so its check is for the compiler flag only.
#ifndef VEXA_SOURCES_IN_GBK
static_assert(sizeof("中") == 3 && static_cast<unsigned char>("中"[0]) == 0xD6 &&
                  static_cast<unsigned char>("中"[1]) == 0xD0,
              "core sources are compiled with GBK string literals (vexa_gbk_literals)");
#endif
